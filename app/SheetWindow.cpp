#include "app/SheetWindow.h"

#include "app/Settings.h"
#include "app/Tubes.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "mixing/Json.h"
#include "mixing/RecipeCsv.h"
#include "recipes/PaintRecipe.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

const QString kWindowTitle = QStringLiteral("Mixing sheet");
const QString kGimpFilter = QStringLiteral("GIMP palettes (*.gpl);;All files (*)");

enum Column { kSwatch, kName, kRed, kGreen, kBlue, kHex, kRecipe, kPaints, kColumns };

QColor ToQColor(TColor color) {
    return QColor(color.Red(), color.Green(), color.Blue());
}

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// The recipe's paint lines, with the locale's decimal separator.
QStringList RecipeLines(TColor color, int quality, const std::string& separator) {
    QStringList lines;
    for (const std::string& line : mixing::PaintLines(mixing::WorkOut(color, quality, separator))) {
        lines.append(FromStd(line));
    }
    return lines;
}

// The real-paint recipe of `color` from the painter's tubes at `quality`, as lines (see
// recipes::PaintSheetLines). The predicted colour goes to `predicted`.
QStringList PaintLines(TColor color, int quality, const std::string& separator,
                       std::optional<TColor>* predicted = nullptr) {
    const paints::RecipeAnswer answer = tubes::Find(color, quality);
    QStringList lines;
    for (const std::string& line :
         recipes::PaintSheetLines(tubes::Chosen()->Set(), answer.best, separator)) {
        lines.append(FromStd(line));
    }
    if (predicted && !answer.best.tubes.empty()) {
        *predicted = answer.best.prediction.shown.color;
    }
    return lines;
}

QIcon Swatch(TColor color) {
    QPixmap pixmap(40, 24);
    pixmap.fill(ToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    painter.end();
    // The same pixmap in every mode: left to itself, the style tints a selected row's icon
    // with the selection colour, and the swatch would show a colour that is not the entry's.
    QIcon icon;
    for (const QIcon::Mode mode :
         {QIcon::Normal, QIcon::Active, QIcon::Selected, QIcon::Disabled}) {
        icon.addPixmap(pixmap, mode);
    }
    return icon;
}

// A file dialog that adds `suffix` to a name given without one (and asks before replacing a
// file of that name); the chosen path, or nothing when cancelled.
QString AskPath(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                const QString& start, const QString& filter, const QString& suffix) {
    QFileDialog dialog(parent, title, start, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

QString Shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Writes `bytes` to `path` whole or not at all (an existing file stays as it was when writing
// fails); the reason when it fails.
QString WriteFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        return file.errorString();
    }
    return {};
}

// What is set beside a swatch: the name and the numbers across, then two columns, the
// recipe of the control panel and the one from the painter's tubes.
struct EntryText {
    QStringList top;
    QStringList mix;
    QStringList paints;
    std::optional<TColor> predicted;
};

EntryText EntryLines(const workspace::SheetEntry& entry, int quality,
                     const std::string& separator) {
    EntryText text;
    text.top = QStringList{FromStd(entry.name), QStringLiteral("R %1  G %2  B %3  %4")
                                                    .arg(entry.color.Red())
                                                    .arg(entry.color.Green())
                                                    .arg(entry.color.Blue())
                                                    .arg(FromStd(mixing::HexText(entry.color)))};
    text.mix = RecipeLines(entry.color, quality, separator);
    if (tubes::Loaded()) {
        text.paints = PaintLines(entry.color, quality, separator, &text.predicted);
    }
    return text;
}

// The pictures the sheet's colours were picked from, for the page's subtitle: "from
// EveningGlow.jpg · ", up to three by name and then how many more; empty when none was.
QString PicturesOf(const workspace::Sheet& sheet) {
    QStringList pictures;
    for (const workspace::SheetEntry& entry : sheet.Entries()) {
        if (entry.source && !pictures.contains(FromStd(entry.source->picture))) {
            pictures.append(FromStd(entry.source->picture));
        }
    }
    if (pictures.isEmpty()) {
        return {};
    }
    const qsizetype more = pictures.size() - 3;
    if (more > 0) {
        pictures.resize(3);
        pictures.append(QStringLiteral("%1 more").arg(more));
    }
    return QStringLiteral("from ") + pictures.join(QStringLiteral(", ")) + QStringLiteral(" · ");
}

// One A4 page for the easel: the title, the file and the quality, then each colour's swatch
// (the colour, and beside it the colour its real-paint recipe mixes) beside its name, numbers
// and recipes, in columns that fit the page. The numbers and recipes are set small enough to be
// read whole; only a long name is cut short.
void PaintPage(QPainter& painter, const QRect& page, const workspace::Sheet& sheet,
               const QString& subtitle, int quality, const std::string& separator,
               double dotsPerMm) {
    const auto mm = [&](double millimetres) { return millimetres * dotsPerMm; };
    const auto pixels = [](double size) { return std::max(1, static_cast<int>(size)); };
    painter.setPen(Qt::black);
    QFont heading = painter.font();
    heading.setPixelSize(pixels(mm(7)));
    heading.setBold(true);
    painter.setFont(heading);
    painter.drawText(QRectF(page.left(), page.top(), page.width(), mm(9)),
                     Qt::AlignLeft | Qt::AlignVCenter, kWindowTitle);
    QFont text = heading;
    text.setPixelSize(pixels(mm(3.5)));
    text.setBold(false);
    painter.setFont(text);
    painter.drawText(QRectF(page.left(), page.top() + mm(9), page.width(), mm(6)),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(subtitle, Qt::ElideRight, page.width()));
    const double top = page.top() + mm(18);
    if (sheet.Empty()) {
        painter.drawText(QRectF(page.left(), top, page.width(), mm(6)),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("No colours on the sheet."));
        return;
    }

    const workspace::PageGrid grid =
        workspace::SheetPageGrid(sheet.Size(), page.width(), page.bottom() - top, mm(26));
    // Up to seven lines beside a swatch: the name, the numbers and up to five of a recipe.
    const double line = std::min(grid.cellHeight / 7.4, mm(4.2));
    const double gap = std::min(mm(2), grid.cellHeight / 10);
    const double side = std::min({grid.cellHeight - 2 * gap, mm(20), grid.cellWidth * 0.3});
    const double textWidth = std::max(1.0, grid.cellWidth - side - 3 * gap);
    std::vector<EntryText> entries;
    bool withPaints = false;
    for (const workspace::SheetEntry& entry : sheet.Entries()) {
        entries.push_back(EntryLines(entry, quality, separator));
        withPaints = withPaints || !entries.back().paints.isEmpty();
    }
    const double columnWidth = withPaints ? std::max(1.0, (textWidth - gap) / 2) : textWidth;
    text.setPixelSize(pixels(line * 0.8));
    const QFontMetricsF metrics(text, painter.device());
    // How much the text must shrink for its widest line to fit.
    double shrink = 1.0;
    for (const EntryText& entry : entries) {
        shrink = std::min(shrink, textWidth / metrics.horizontalAdvance(entry.top[1]));
        for (const QStringList* column : {&entry.mix, &entry.paints}) {
            for (const QString& recipeLine : *column) {
                shrink = std::min(shrink, columnWidth / metrics.horizontalAdvance(recipeLine));
            }
        }
    }
    if (shrink < 1.0) {
        text.setPixelSize(pixels(line * 0.8 * shrink));
    }
    QFont name = text;
    name.setBold(true);

    const auto rows = static_cast<std::size_t>(grid.rows);
    for (std::size_t i = 0; i < sheet.Size(); ++i) {
        const double x = page.left() + static_cast<double>(i / rows) * grid.cellWidth;
        const double y = top + static_cast<double>(i % rows) * grid.cellHeight;
        const QRectF swatch(x, y + gap, side, side);
        const EntryText& entry = entries[i];
        if (entry.predicted) {
            const QRectF left(swatch.left(), swatch.top(), side / 2, side);
            painter.fillRect(left, ToQColor(sheet.Entries()[i].color));
            painter.fillRect(QRectF(left.right(), swatch.top(), side - side / 2, side),
                             ToQColor(*entry.predicted));
        } else {
            painter.fillRect(swatch, ToQColor(sheet.Entries()[i].color));
        }
        painter.setPen(QPen(QColor(96, 96, 96), mm(0.2)));
        painter.drawRect(swatch);
        painter.setPen(Qt::black);
        const double textLeft = x + side + 2 * gap;
        const auto put = [&](const QString& shown, double left, double width, int row) {
            painter.drawText(
                QRectF(left, y + gap + row * line, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                painter.fontMetrics().elidedText(shown, Qt::ElideRight, static_cast<int>(width)));
        };
        painter.setFont(name);
        put(entry.top[0], textLeft, textWidth, 0);
        painter.setFont(text);
        put(entry.top[1], textLeft, textWidth, 1);
        for (qsizetype l = 0; l < entry.mix.size(); ++l) {
            put(entry.mix[l], textLeft, columnWidth, 2 + static_cast<int>(l));
        }
        for (qsizetype l = 0; l < entry.paints.size(); ++l) {
            put(entry.paints[l], textLeft + columnWidth + gap, columnWidth,
                2 + static_cast<int>(l));
        }
    }
}

} // namespace

SheetWindow::SheetWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), separator_(QLocale::system().decimalPoint().toStdString()),
      table_(new QTableWidget(0, kColumns, this)), status_(new QLabel(this)),
      addPicked_(new QPushButton(QStringLiteral("Add picked colour"), this)),
      remove_(new QPushButton(QStringLiteral("Remove"), this)),
      moveUp_(new QPushButton(QStringLiteral("Move up"), this)),
      moveDown_(new QPushButton(QStringLiteral("Move down"), this)),
      undo_(new QPushButton(QStringLiteral("Undo"), this)),
      redo_(new QPushButton(QStringLiteral("Redo"), this)),
      exportCsv_(new QPushButton(QStringLiteral("Export CSV…"), this)),
      exportPdf_(new QPushButton(QStringLiteral("Export PDF…"), this)) {
    setObjectName(QStringLiteral("SheetWindow"));
    setWindowTitle(kWindowTitle);
    resize(1040, 440);

    table_->setObjectName(QStringLiteral("sheetTable"));
    table_->setAccessibleName(QStringLiteral("Colours of the mixing sheet"));
    table_->setHorizontalHeaderLabels({QString(), QStringLiteral("Name"), QStringLiteral("R"),
                                       QStringLiteral("G"), QStringLiteral("B"),
                                       QStringLiteral("Hex"), QString(), QString()});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::SelectedClicked);
    table_->setWordWrap(false);
    table_->setIconSize(QSize(40, 24));
    // Room in every row for a recipe's four paint lines, and for a real-paint recipe's four
    // tubes and what they mix.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(5 * table_->fontMetrics().lineSpacing() + 8);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(kSwatch, 52);
    header->resizeSection(kName, 150);
    for (const int column : {kRed, kGreen, kBlue}) {
        header->resizeSection(column, 44);
    }
    header->resizeSection(kHex, 80);
    header->resizeSection(kRecipe, 180);
    header->setStretchLastSection(true);
    connect(table_, &QTableWidget::itemChanged, this, &SheetWindow::NameEdited);
    connect(table_, &QTableWidget::itemSelectionChanged, this, &SheetWindow::UpdateControls);

    auto* open = new QPushButton(QStringLiteral("Open…"), this);
    auto* save = new QPushButton(QStringLiteral("Save…"), this);
    const std::pair<QPushButton*, const char*> names[] = {{addPicked_, "addPickedButton"},
                                                          {remove_, "removeButton"},
                                                          {moveUp_, "moveUpButton"},
                                                          {moveDown_, "moveDownButton"},
                                                          {undo_, "undoButton"},
                                                          {redo_, "redoButton"},
                                                          {open, "openButton"},
                                                          {save, "saveButton"},
                                                          {exportCsv_, "csvButton"},
                                                          {exportPdf_, "pdfButton"}};
    for (const auto& [button, name] : names) {
        button->setObjectName(QLatin1String(name));
        button->setAutoDefault(false);
    }
    connect(addPicked_, &QPushButton::clicked, this, [this] {
        if (picked_) {
            Add(*picked_);
        }
    });
    connect(remove_, &QPushButton::clicked, this, &SheetWindow::RemoveSelected);
    connect(moveUp_, &QPushButton::clicked, this, &SheetWindow::MoveSelectedUp);
    connect(moveDown_, &QPushButton::clicked, this, &SheetWindow::MoveSelectedDown);
    connect(undo_, &QPushButton::clicked, this, &SheetWindow::Undo);
    connect(redo_, &QPushButton::clicked, this, &SheetWindow::Redo);
    connect(open, &QPushButton::clicked, this, &SheetWindow::OpenWithDialog);
    connect(save, &QPushButton::clicked, this, &SheetWindow::SaveWithDialog);
    connect(exportCsv_, &QPushButton::clicked, this, &SheetWindow::ExportCsvWithDialog);
    connect(exportPdf_, &QPushButton::clicked, this, &SheetWindow::ExportPdfWithDialog);

    // The keys, while the sheet's window is active. An editor of a name takes its own
    // (Delete, Ctrl+Z) first.
    const auto key = [&](const QList<QKeySequence>& keys, const std::function<void()>& run) {
        auto* action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, run);
        addAction(action);
    };
    key(QKeySequence::keyBindings(QKeySequence::Undo), [this] { Undo(); });
    key(QKeySequence::keyBindings(QKeySequence::Redo), [this] { Redo(); });
    key(QKeySequence::keyBindings(QKeySequence::Delete), [this] { RemoveSelected(); });
    key({QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { MoveSelectedUp(); });
    key({QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { MoveSelectedDown(); });
    key(QKeySequence::keyBindings(QKeySequence::Open), [this] { OpenWithDialog(); });
    key(QKeySequence::keyBindings(QKeySequence::Save), [this] { Save(); });
    addPicked_->setToolTip(QStringLiteral("Add the colour picked last (A on the main window)"));
    addPicked_->setEnabled(false);
    remove_->setToolTip(QStringLiteral("Remove the selected colour (Delete)"));
    moveUp_->setToolTip(QStringLiteral("Move the selected colour up (Alt+Up)"));
    moveDown_->setToolTip(QStringLiteral("Move the selected colour down (Alt+Down)"));
    undo_->setToolTip(QStringLiteral("Undo the last change (Ctrl+Z)"));
    redo_->setToolTip(QStringLiteral("Redo what was undone (Ctrl+Shift+Z)"));
    open->setToolTip(QStringLiteral("Open a sheet saved as a GIMP palette (Ctrl+O)"));
    save->setToolTip(QStringLiteral("Save the sheet as a GIMP palette (Ctrl+S)"));
    exportCsv_->setToolTip(QStringLiteral("The recipes as a table, as tintavo-mix --paints --csv"));
    exportPdf_->setToolTip(QStringLiteral("One page with the swatches and recipes"));

    auto* edits = new QHBoxLayout;
    for (QPushButton* button : {addPicked_, remove_, moveUp_, moveDown_, undo_, redo_}) {
        edits->addWidget(button);
    }
    edits->addStretch();
    auto* files = new QHBoxLayout;
    for (QPushButton* button : {open, save, exportCsv_, exportPdf_}) {
        files->addWidget(button);
    }
    files->addStretch();
    files->addWidget(status_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(edits);
    layout->addLayout(files);

    // The real-paint recipes follow the painter's tubes.
    if (tubes::Loaded()) {
        connect(tubes::Notifier(), &tubes::Changes::Changed, this, &SheetWindow::RefreshRecipes);
    }
    Refresh();
}

SheetWindow::~SheetWindow() {
    // A name's editor still open commits its text as the table goes, after the sheet.
    table_->disconnect(this);
}

void SheetWindow::SetQuality(int quality) {
    quality = std::clamp(quality, mixing::kMinQuality, mixing::kMaxQuality);
    if (quality != quality_) {
        quality_ = quality;
        RefreshRecipes();
    }
}

void SheetWindow::Add(TColor color) {
    // The colour picked last on a picture goes on with where it was picked.
    const bool fromPicture = picked_ && *picked_ == color && pickedSpot_;
    const bool added =
        fromPicture ? sheet_.Add(color, workspace::SheetSource{sheet::SourceName(pictureName_),
                                                               pickedSpot_->x(), pickedSpot_->y()})
                    : sheet_.Add(color);
    if (added) {
        if (!pictureName_.isEmpty()) {
            offeredName_ =
                QString::fromStdString(workspace::SheetFileNameFor(pictureName_.toStdString()));
        }
        Changed();
    } else {
        Problem(kWindowTitle,
                QStringLiteral("The sheet holds %1 colours, as many as it can.")
                    .arg(workspace::kMaxSheetEntries),
                QStringLiteral("Remove some, or save it and start a new sheet, to add more."));
    }
}

void SheetWindow::SetPicked(std::optional<TColor> color, std::optional<QPoint> spot) {
    picked_ = color;
    pickedSpot_ = color ? spot : std::nullopt;
    addPicked_->setEnabled(color.has_value());
}

void SheetWindow::SetPictureName(const QString& fileName) {
    pictureName_ = fileName;
}

void SheetWindow::RemoveSelected() {
    if (const auto row = Selected(); row && sheet_.Remove(*row)) {
        Changed();
    }
}

void SheetWindow::MoveSelectedUp() {
    if (const auto row = Selected(); row && sheet_.MoveUp(*row)) {
        Changed();
    }
}

void SheetWindow::MoveSelectedDown() {
    if (const auto row = Selected(); row && sheet_.MoveDown(*row)) {
        Changed();
    }
}

void SheetWindow::Undo() {
    if (sheet_.Undo()) {
        Changed();
    }
}

void SheetWindow::Redo() {
    if (sheet_.Redo()) {
        Changed();
    }
}

void SheetWindow::SaveWithDialog() {
    const QString start = path_.isEmpty()
                              ? QDir(DialogFolder()).filePath(SheetTitle() + QStringLiteral(".gpl"))
                              : path_;
    const QString path = AskPath(this, QFileDialog::AcceptSave, QStringLiteral("Save Mixing Sheet"),
                                 start, kGimpFilter, QStringLiteral("gpl"));
    if (!path.isEmpty()) {
        SaveTo(path);
    }
}

bool SheetWindow::Save() {
    if (path_.isEmpty()) {
        SaveWithDialog();
        return !path_.isEmpty() && !sheet_.Modified();
    }
    return SaveTo(path_);
}

void SheetWindow::OpenWithDialog() {
    if (!MayClose()) {
        return;
    }
    const QString path = AskPath(this, QFileDialog::AcceptOpen, QStringLiteral("Open Mixing Sheet"),
                                 DialogFolder(), kGimpFilter, QString());
    if (!path.isEmpty()) {
        OpenFrom(path);
    }
}

void SheetWindow::ExportCsvWithDialog() {
    const QString path = AskExportPath(QStringLiteral("Export Recipes as CSV"),
                                       QStringLiteral("csv"), QStringLiteral("CSV tables"));
    if (!path.isEmpty()) {
        ExportCsvTo(path);
    }
}

void SheetWindow::ExportPdfWithDialog() {
    const QString path = AskExportPath(QStringLiteral("Export Mixing Sheet as PDF"),
                                       QStringLiteral("pdf"), QStringLiteral("PDF documents"));
    if (!path.isEmpty()) {
        ExportPdfTo(path);
    }
}

// A save dialog for an export, starting at the sheet's own name with `suffix`.
QString SheetWindow::AskExportPath(const QString& title, const QString& suffix,
                                   const QString& filter) {
    return AskPath(this, QFileDialog::AcceptSave, title,
                   QDir(DialogFolder()).filePath(SheetTitle() + u'.' + suffix),
                   QStringLiteral("%1 (*.%2);;All files (*)").arg(filter, suffix), suffix);
}

bool SheetWindow::SaveTo(const QString& path) {
    const std::string palette =
        workspace::GimpPalette(sheet_, QFileInfo(path).completeBaseName().toStdString());
    const QString reason = WriteFile(path, QByteArray::fromStdString(palette));
    if (!reason.isEmpty()) {
        Problem(QStringLiteral("Save Mixing Sheet"),
                QStringLiteral("Could not save \"%1\".").arg(Shown(path)), reason);
        return false;
    }
    path_ = path;
    sheet_.MarkSaved();
    settings::SheetFiled(path);
    UpdateControls();
    return true;
}

bool SheetWindow::OpenFrom(const QString& path) {
    const QString title = QStringLiteral("Open Mixing Sheet");
    const QString couldNot = QStringLiteral("Could not open \"%1\".").arg(Shown(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Problem(title, couldNot, file.errorString());
        return false;
    }
    const workspace::OpenedSheet opened =
        workspace::ReadSheet([&file](char* buffer, std::size_t size) -> std::ptrdiff_t {
            return static_cast<std::ptrdiff_t>(file.read(buffer, static_cast<qint64>(size)));
        });
    if (!opened.error.empty()) {
        Problem(title, couldNot, FromStd(opened.error));
        return false;
    }
    sheet_ = workspace::Sheet(opened.entries);
    const std::string leftOut = workspace::LeftOutReport(opened);
    path_ = workspace::KeepsItsFile(opened) ? path : QString();
    offeredName_.clear();
    settings::SheetFiled(path);
    Refresh();
    Select(sheet_.Empty() ? std::nullopt : std::optional<std::size_t>(0));
    if (!leftOut.empty()) {
        Problem(title,
                QStringLiteral("Not all of \"%1\" was taken into the sheet.").arg(Shown(path)),
                FromStd(leftOut).trimmed());
    }
    return true;
}

bool SheetWindow::ExportCsvTo(const QString& path) {
    std::string csv;
    if (tubes::Loaded()) {
        // The real paints' columns after the recipe's, as tintavo-mix --paints writes them.
        const paints::PaintSet& set = tubes::Chosen()->Set();
        csv = workspace::SheetCsv(sheet_, quality_, recipes::PaintCsvColumns(),
                                  [&](std::string& out, const workspace::SheetEntry& entry) {
                                      recipes::AppendPaintCsvFields(
                                          out, set, tubes::Find(entry.color, quality_));
                                  });
    } else {
        csv = workspace::SheetCsv(sheet_, quality_);
    }
    const QString reason = WriteFile(path, QByteArray::fromStdString(csv));
    if (!reason.isEmpty()) {
        Problem(QStringLiteral("Export Recipes as CSV"),
                QStringLiteral("Could not write \"%1\".").arg(Shown(path)), reason);
        return false;
    }
    return true;
}

bool SheetWindow::ExportPdfTo(const QString& path) {
    QSaveFile file(path);
    bool painted = false;
    if (file.open(QIODevice::WriteOnly)) {
        QPdfWriter pdf(&file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setTitle(kWindowTitle);
        pdf.setCreator(QStringLiteral("Tintavo"));
        QPainter painter;
        if (painter.begin(&pdf)) {
            QString subtitle =
                (path_.isEmpty() ? QString()
                                 : QFileInfo(path_).fileName() + QStringLiteral(" · ")) +
                PicturesOf(sheet_) + QStringLiteral("Recipes at quality %1").arg(quality_);
            if (tubes::Loaded()) {
                // The tubes the real-paint recipes are from.
                const std::shared_ptr<const paints::ChosenPaints> chosen = tubes::Chosen();
                QStringList names;
                for (const int tube : chosen->Tubes()) {
                    names.append(
                        FromStd(std::string(chosen->Set().paints[std::size_t(tube)].name)));
                }
                subtitle += QStringLiteral(" · real paints from %1: %2")
                                .arg(FromStd(std::string(chosen->Set().name)),
                                     names.join(QStringLiteral(", ")));
            }
            PaintPage(painter, QRect(0, 0, pdf.width(), pdf.height()), sheet_, subtitle, quality_,
                      separator_, pdf.resolution() / 25.4);
            painted = painter.end();
        }
    }
    if (!painted || !file.commit()) {
        Problem(QStringLiteral("Export Mixing Sheet as PDF"),
                QStringLiteral("Could not write \"%1\".").arg(Shown(path)),
                file.errorString().isEmpty() ? QStringLiteral("The page could not be made.")
                                             : file.errorString());
        return false;
    }
    return true;
}

bool SheetWindow::HasUnsavedChanges() const {
    return workspace::HasChangesToKeep(sheet_, !path_.isEmpty());
}

bool SheetWindow::MayClose() {
    if (!HasUnsavedChanges()) {
        return true;
    }
    QMessageBox box(QMessageBox::Question, kWindowTitle,
                    QStringLiteral("Save changes to the mixing sheet?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Save();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

void SheetWindow::closeEvent(QCloseEvent* event) {
    if (!MayClose()) {
        event->ignore();
        return;
    }
    sheet_ = workspace::Sheet();
    path_.clear();
    offeredName_.clear();
    Refresh();
    event->accept();
}

void SheetWindow::Changed() {
    Refresh();
    Select(sheet_.Focus());
}

void SheetWindow::Refresh() {
    filling_ = true;
    const int rows = static_cast<int>(sheet_.Size());
    table_->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const workspace::SheetEntry& entry = sheet_.Entries()[static_cast<std::size_t>(row)];
        const QString hex = FromStd(mixing::HexText(entry.color));
        QTableWidgetItem* swatch = Cell(row, kSwatch);
        swatch->setIcon(Swatch(entry.color));
        // Where a colour was picked shows over its swatch and its name.
        const QString source = entry.source ? QStringLiteral("Picked at %1, %2 of %3")
                                                  .arg(entry.source->x)
                                                  .arg(entry.source->y)
                                                  .arg(FromStd(entry.source->picture))
                                            : QString();
        swatch->setToolTip(source.isEmpty() ? hex : hex + QLatin1Char('\n') + source);
        Cell(row, kName)->setText(FromStd(entry.name));
        Cell(row, kName)->setToolTip(source);
        Cell(row, kRed)->setText(QString::number(entry.color.Red()));
        Cell(row, kGreen)->setText(QString::number(entry.color.Green()));
        Cell(row, kBlue)->setText(QString::number(entry.color.Blue()));
        Cell(row, kHex)->setText(hex);
    }
    filling_ = false;
    RefreshRecipes();
    UpdateControls();
    emit EntriesChanged();
}

void SheetWindow::RefreshRecipes() {
    filling_ = true;
    table_->setHorizontalHeaderItem(
        kRecipe, new QTableWidgetItem(QStringLiteral("Recipe at quality %1").arg(quality_)));
    const bool withPaints = tubes::Loaded();
    table_->setColumnHidden(kPaints, !withPaints);
    if (withPaints) {
        table_->setHorizontalHeaderItem(kPaints, new QTableWidgetItem(PaintsTitle()));
    }
    for (int row = 0; row < table_->rowCount(); ++row) {
        const TColor color = sheet_.Entries()[static_cast<std::size_t>(row)].color;
        Cell(row, kRecipe)->setText(RecipeLines(color, quality_, separator_).join(u'\n'));
        if (withPaints) {
            std::optional<TColor> predicted;
            QTableWidgetItem* paints = Cell(row, kPaints);
            paints->setText(PaintLines(color, quality_, separator_, &predicted).join(u'\n'));
            paints->setIcon(predicted ? Swatch(*predicted) : QIcon());
            // The whole recipe, where the column is too narrow for its last line.
            paints->setToolTip(paints->text());
        }
    }
    filling_ = false;
}

QString SheetWindow::PaintsTitle() const {
    return FromStd(recipes::PaintSheetTitle(tubes::Chosen()->Set(), quality_));
}

// The table's item at (row, column), made the first time: only names can be edited, and the
// channels stand right-aligned.
QTableWidgetItem* SheetWindow::Cell(int row, int column) {
    QTableWidgetItem* item = table_->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(column == kName
                           ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                           : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        if (column >= kRed && column <= kBlue) {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        table_->setItem(row, column, item);
    }
    return item;
}

void SheetWindow::NameEdited(QTableWidgetItem* item) {
    if (filling_ || item->column() != kName) {
        return;
    }
    const auto row = static_cast<std::size_t>(item->row());
    sheet_.Rename(row, item->text().toStdString());
    // The name as the sheet keeps it (one line, single spaces), also when that changed
    // nothing. Only this item changes: the editor that set it is still closing.
    filling_ = true;
    item->setText(FromStd(sheet_.Entries()[row].name));
    filling_ = false;
    UpdateControls();
}

void SheetWindow::UpdateControls() {
    const std::optional<std::size_t> row = Selected();
    remove_->setEnabled(row.has_value());
    moveUp_->setEnabled(row && *row > 0);
    moveDown_->setEnabled(row && *row + 1 < sheet_.Size());
    undo_->setEnabled(sheet_.CanUndo());
    redo_->setEnabled(sheet_.CanRedo());
    exportCsv_->setEnabled(!sheet_.Empty());
    exportPdf_->setEnabled(!sheet_.Empty());
    QString status =
        path_.isEmpty() ? QStringLiteral("Not saved yet") : QFileInfo(path_).fileName();
    if (!path_.isEmpty() && sheet_.Modified()) {
        status += QStringLiteral(" (changed since saved)");
    }
    status_->setText(status);
}

std::optional<std::size_t> SheetWindow::Selected() const {
    const QList<QTableWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(selected.first()->row());
}

void SheetWindow::Select(std::optional<std::size_t> row) {
    if (!row || *row >= sheet_.Size()) {
        table_->clearSelection();
    } else {
        const int at = static_cast<int>(*row);
        table_->setCurrentCell(at, kName);
        table_->scrollToItem(table_->item(at, kName));
    }
    UpdateControls();
}

QString SheetWindow::DialogFolder() const {
    return path_.isEmpty() ? settings::SheetFolder() : QFileInfo(path_).absolutePath();
}

// The sheet's name without a suffix: its file's, else its picture's, else the window's title.
QString SheetWindow::SheetTitle() const {
    if (!path_.isEmpty()) {
        return QFileInfo(path_).completeBaseName();
    }
    return offeredName_.isEmpty() ? kWindowTitle : QFileInfo(offeredName_).completeBaseName();
}

void SheetWindow::Problem(const QString& title, const QString& what, const QString& reason) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, title, QStringLiteral("%1\n\n%2").arg(what, reason),
                        QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->show();
}

namespace sheet {

namespace {

QPointer<SheetWindow> window;
std::optional<TColor> lastPicked;
std::optional<QPoint> lastSpot;
QString pictureName;
QPointer<QObject> listener;
std::function<void()> onChange;

void Listen() {
    if (window && listener && onChange) {
        QObject::connect(window, &SheetWindow::EntriesChanged, listener, onChange);
    }
}

SheetWindow& Made() {
    if (!window) {
        // A window of its own that goes with the main window, above it.
        window = new SheetWindow(Form1);
        Listen();
        window->SetPicked(lastPicked, lastSpot);
        window->SetPictureName(pictureName);
        if (Form2) {
            window->SetQuality(Form2->TrackBar2->Position());
            QObject::connect(Form2->TrackBar2, &TTrackBar::OnChange, window,
                             [] { window->SetQuality(Form2->TrackBar2->Position()); });
        }
    }
    return *window;
}

// Keeps the main window open when the sheet's question is answered "Cancel".
class CloseGuard : public QObject {
public:
    explicit CloseGuard(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && !MayEndProgram()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void Add(TColor color) {
    SheetWindow& sheetWindow = Made();
    sheetWindow.Add(color);
    if (!sheetWindow.isVisible()) {
        sheetWindow.setAttribute(Qt::WA_ShowWithoutActivating);
        sheetWindow.show();
        sheetWindow.setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void Show() {
    SheetWindow& sheetWindow = Made();
    sheetWindow.show();
    sheetWindow.raise();
    sheetWindow.activateWindow();
}

void Picked(std::optional<TColor> color, std::optional<QPoint> spot) {
    lastPicked = color;
    lastSpot = color ? spot : std::nullopt;
    if (window) {
        window->SetPicked(color, lastSpot);
    }
}

void PictureShown(const QString& fileName) {
    pictureName = fileName;
    if (window) {
        window->SetPictureName(fileName);
    }
}

bool MayEndProgram() {
    if (!window || !window->HasUnsavedChanges()) {
        return true;
    }
    window->show();
    window->raise();
    return window->MayClose();
}

void AskBeforeClosing(QWidget* mainWindow) {
    mainWindow->installEventFilter(new CloseGuard(mainWindow));
}

SheetWindow* Window() {
    return window;
}

std::string SourceName(const QString& fileName) {
    return fileName.isEmpty() ? std::string("pasted picture")
                              : workspace::SheetName(fileName.toStdString());
}

void OnChange(QObject* context, std::function<void()> changed) {
    if (window && listener) {
        QObject::disconnect(window, &SheetWindow::EntriesChanged, listener, nullptr);
    }
    listener = context;
    onChange = std::move(changed);
    Listen();
}

} // namespace sheet
