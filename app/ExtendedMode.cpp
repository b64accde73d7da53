#include "app/ExtendedMode.h"

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "pictures/Picture.h"

#include <QClipboard>
#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace extended {

namespace {

const QString kOpenPictureTitle = QStringLiteral("Open Picture");

// The extended mode's own state: the drop and paste handling of the main window and the
// control panel. It lives on the main window, so the mode ends with the windows.
class Mode : public QObject {
public:
    explicit Mode(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Accepted on entering and on every move over the window, so that the drop
            // stays offered wherever the pointer is.
            auto* move = static_cast<QDragMoveEvent*>(event);
            if (move->mimeData()->hasUrls() || move->mimeData()->hasImage()) {
                move->acceptProposedAction();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            drop->acceptProposedAction();
            // The message box of a failure must not show while the drag source still
            // waits for the drop to end.
            auto data = std::make_shared<QMimeData>();
            for (const QString& format : drop->mimeData()->formats()) {
                data->setData(format, drop->mimeData()->data(format));
            }
            QTimer::singleShot(0, this, [data] { OpenPictureData(*data, Source::Dropped); });
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

QPointer<Mode> mode;

// Tells the user why a picture could not be opened. The file's name is shown as plain
// text, whatever it holds.
void Refuse(const QString& what, const QString& reason) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, kOpenPictureTitle,
                        QStringLiteral("%1\n\n%2").arg(what, reason), QMessageBox::Ok, Form1);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

QString CouldNotOpen(const QString& path) {
    return QStringLiteral("Could not open \"%1\".").arg(QDir::toNativeSeparators(path));
}

// Shows an opened picture in place of the palette. The palette-level slider and its two
// labels give way to "Pick color", the way back to the palette.
void Show(pictures::OpenedPicture&& opened) {
    TImage& image = *Form1->Image1;
    image.Bitmap() = std::move(opened.bitmap);
    image.PictureChanged();
    Form2->TrackBar1->setVisible(false);
    Form2->Label9->setVisible(false);
    Form2->Label10->setVisible(false);
    Form2->BitBtn1->setVisible(true);
}

// Opens a file, returning the reason when it cannot be shown.
QString OpenFile(const QString& path) {
    pictures::OpenedPicture opened = pictures::OpenPictureFile(path);
    if (opened.bitmap.isNull()) {
        return opened.reason;
    }
    Show(std::move(opened));
    return {};
}

QString PicturesFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return QDir(pictures).exists() ? pictures : QDir::homePath();
}

} // namespace

bool Active() {
    return !mode.isNull();
}

void Start(const QString& picture) {
    if (mode) {
        return;
    }
    mode = new Mode(Form1);
    Form1->setAcceptDrops(true);
    Form1->installEventFilter(mode);
    for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2)}) {
        auto* paste = new QShortcut(QKeySequence::Paste, window);
        QObject::connect(paste, &QShortcut::activated, mode, &PastePicture);
    }
    if (picture.isEmpty()) {
        return;
    }
    const QString reason = OpenFile(picture);
    if (!reason.isEmpty()) {
        QTimer::singleShot(0, mode, [picture, reason] { Refuse(CouldNotOpen(picture), reason); });
    }
}

void ChoosePicture() {
    const QString path = QFileDialog::getOpenFileName(Form2, kOpenPictureTitle, PicturesFolder(),
                                                      pictures::OpenDialogNameFilter());
    if (!path.isEmpty()) {
        OpenPictureFile(path);
    }
}

void OpenPictureFile(const QString& path) {
    const QString reason = OpenFile(path);
    if (!reason.isEmpty()) {
        Refuse(CouldNotOpen(path), reason);
    }
}

void OpenPictureData(const QMimeData& data, Source source) {
    // A file named by the data opens as a file, with the file's own limits and name.
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile()) {
            OpenPictureFile(url.toLocalFile());
            return;
        }
    }
    // Encoded pictures are opened by our own reader, which bounds what a picture may claim;
    // only a picture that comes already decoded (from this program) is taken as it is.
    QString reason = source == Source::Pasted ? QStringLiteral("The clipboard holds no picture.")
                                              : QStringLiteral("What was dropped is no picture.");
    bool encoded = false;
    for (const QString& format : data.formats()) {
        if (!format.startsWith(QLatin1String("image/"))) {
            continue;
        }
        encoded = true;
        pictures::OpenedPicture opened = pictures::OpenPictureBytes(data.data(format));
        if (!opened.bitmap.isNull()) {
            Show(std::move(opened));
            return;
        }
        reason = opened.reason;
    }
    if (!encoded && data.hasImage()) {
        pictures::OpenedPicture opened =
            pictures::OpenPictureImage(qvariant_cast<QImage>(data.imageData()));
        if (!opened.bitmap.isNull()) {
            Show(std::move(opened));
            return;
        }
        reason = opened.reason;
    }
    Refuse(source == Source::Pasted ? QStringLiteral("Could not paste a picture.")
                                    : QStringLiteral("Could not open what was dropped."),
           reason);
}

void PastePicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) {
        Refuse(QStringLiteral("Could not paste a picture."),
               QStringLiteral("The clipboard holds no picture."));
        return;
    }
    OpenPictureData(*data, Source::Pasted);
}

} // namespace extended
