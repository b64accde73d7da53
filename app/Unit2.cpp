#include "app/Unit2.h"

#include "app/ExtendedMode.h"
#include "app/Unit1.h"
#include "palette/Palette.h"
#include "platform/StoredPicture.h"
#include "platform/TApplication.h"
#include "windows/Unit3.h"
#include "windows/Unit4.h"
#include "windows/Unit7.h"
#include "windows/Website.h"

#include <QRect>

#include <algorithm>
#include <cstring>
#include <utility>

TForm2* Form2 = nullptr;

namespace {
constexpr int kNoticeMilliseconds = 5000;

// The main window's bitmap as it is before the palette is first drawn: the stored picture
// at the top left, white around it.
QImage StartBitmap() {
    const QImage stored = platform::ReadStoredPicture(Form1->Image1->PictureSource())
                              .convertToFormat(QImage::Format_RGB888);
    QImage start(palette::kBitmapSize, palette::kBitmapSize, QImage::Format_RGB888);
    start.fill(Qt::white);
    const int width = std::min(stored.width(), start.width());
    for (int y = 0; y < std::min(stored.height(), start.height()); ++y) {
        std::memcpy(start.scanLine(y), stored.constScanLine(y),
                    static_cast<std::size_t>(width) * 3);
    }
    return start;
}

// The palette's black fill covers the client area only, and a figure wider than it reaches
// past it. In the extended mode the level changes and pictures come and go, so pixels past
// the client area are first put back to what they held at start: nothing of an earlier,
// larger figure or of a picture stays there to be seen or picked.
void RestoreBeyondClient(QImage& bitmap, int clientWidth, int clientHeight) {
    static const QImage start = StartBitmap();
    if (bitmap.size() != start.size()) {
        return;
    }
    const int width = std::clamp(clientWidth, 0, bitmap.width());
    const int height = std::clamp(clientHeight, 0, bitmap.height());
    for (int y = 0; y < bitmap.height(); ++y) {
        const int from = y < height ? width : 0;
        std::memcpy(bitmap.scanLine(y) + 3 * from, start.constScanLine(y) + 3 * from,
                    static_cast<std::size_t>(bitmap.width() - from) * 3);
    }
}
} // namespace

TForm2::TForm2(QWidget* parent) : TForm(parent), Timer1(new TTimer(this, kNoticeMilliseconds)) {
    setupUi(this);
    // The glyph is read here rather than by the stored definition, whose reading would load
    // every image-format plugin at start (platform/StoredPicture.h).
    BitBtn1->setIcon(platform::StoredIcon(QStringLiteral(":/pictures/pipette.pbm")));
    Label13->setCaption(website::LinkCaption());
    Loaded();
    connect(TrackBar1, &TTrackBar::OnChange, this, &TForm2::TrackBar1Change);
    connect(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    connect(Label13, &TLabel::OnClick, this, &TForm2::Label13Click);
    connect(Timer1, &TTimer::OnTimer, this, &TForm2::Timer1Timer);
}

void TForm2::FormCreate() {
    Form2->DrawPalette(Form2->TrackBar1->Position());
    for (TLabel* label : {Label1, Label2, Label3, Label4, Label5, Label7, Label8}) {
        label->setVisible(false);
    }
}

void TForm2::BitBtn1Click() {
    extended::PaletteShown();
    TrackBar1->setEnabled(true);
    TrackBar1->setVisible(true);
    Label9->setVisible(true);
    Label10->setVisible(true);
    BitBtn1->setVisible(false);
    DrawPalette(TrackBar1->Position());
}

void TForm2::DrawPalette(int level) {
    TImage& image = *Form1->Image1;
    image.SetBitmapSize(palette::kBitmapSize, palette::kBitmapSize);
    QImage& bitmap = image.Bitmap();
    const int clientWidth = Form1->ClientWidth();
    const int clientHeight = Form1->ClientHeight();
    // Read before drawing: the draw changes the key.
    const qint64 keyBefore = bitmap.cacheKey();
    if (extended::Active()) {
        RestoreBeyondClient(bitmap, clientWidth, clientHeight);
    }
    palette::DrawPalette({bitmap.bits(), bitmap.width(), bitmap.height(), bitmap.bytesPerLine()},
                         clientWidth, clientHeight, level);
    const std::optional<DrawnPalette> previous = std::exchange(
        drawnPalette_, DrawnPalette{level, clientWidth, clientHeight, bitmap.cacheKey()});
    if (previous && previous->bitmapKey == keyBefore && previous->clientWidth == clientWidth &&
        previous->clientHeight == clientHeight) {
        const int side = std::max(palette::FigureSide(previous->level), palette::FigureSide(level));
        image.PictureChanged(QRect(0, 0, side, side));
        return;
    }
    image.PictureChanged();
}

void TForm2::ShowNotice() {
    Form7->setVisible(true);
    Timer1->setEnabled(true);
}

void TForm2::TrackBar1Change() {
    if (extended::Active()) {
        DrawPalette(TrackBar1->Position());
        return;
    }
    ShowNotice();
}

void TForm2::Button4Click() {
    if (extended::Active()) {
        extended::ChoosePicture();
        return;
    }
    ShowNotice();
}

void TForm2::Timer1Timer() {
    Form7->setVisible(false);
}

void TForm2::Button3Click() {
    Form3->setVisible(true);
}

void TForm2::Button1Click() {
    Form4->setVisible(true);
}

void TForm2::Label13Click() {
    website::Open();
}

void TForm2::Button2Click() {
    if (!extended::MayEndProgram()) {
        return; // a mixing sheet's unsaved changes, kept at the user's word
    }
    Form2->Release();
    Form1->Release();
    Application->Terminate();
}
