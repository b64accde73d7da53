#include "app/Unit1.h"

#include "app/ExtendedMode.h"
#include "app/Unit2.h"
#include "mixing/Mixing.h"
#include "splash/Unit6.h"
#include "windows/Website.h"

#include <QLocale>

#include <optional>
#include <string>
#include <utility>

TForm1* Form1 = nullptr;

float MaxChannel = 0;
float MidChannel = 0;
float MinChannel = 0;
float BlackShare = 0;
float WhiteShare = 0;
TColor PrimaryColor;
TColor SecondaryColor;

namespace {

constexpr int kSplashMilliseconds = 4000;

// The colour of the picture's pixel at (x, y), or nothing where (x, y) lies outside the
// picture: a drag that began on the picture goes on reporting positions beyond its edges.
std::optional<TColor> PixelAt(const QImage& bitmap, int x, int y) {
    if (x < 0 || y < 0 || x >= bitmap.width() || y >= bitmap.height()) {
        return std::nullopt;
    }
    const uchar* pixel = bitmap.constScanLine(y) + 3 * x;
    return TColor::FromRgb(pixel[0], pixel[1], pixel[2]);
}

QString InvitationCaption() {
    return QStringLiteral("Please visit ") + website::Address().toUpper();
}

} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent), Timer1(new TTimer(this, kSplashMilliseconds)) {
    setupUi(this);
    Loaded();
    connect(Timer1, &TTimer::OnTimer, this, &TForm1::Timer1Timer);
    connect(Image1, &TImage::OnMouseMove, this, &TForm1::Image1MouseMove);
    connect(Image1, &TImage::OnMouseUp, this, &TForm1::Image1MouseUp);
}

void TForm1::FormCreate() {
    Form1->Timer1->setEnabled(true);
}

void TForm1::Timer1Timer() {
    Form6->setVisible(false);
}

void TForm1::Image1MouseMove(Qt::KeyboardModifiers Shift, int X, int Y) {
    Q_UNUSED(Shift);
    const std::optional<TColor> color = extended::Active()
                                            ? extended::HoverAt(Image1->Bitmap(), X, Y)
                                            : PixelAt(Image1->Bitmap(), X, Y);
    if (!color) {
        return; // the box keeps the last colour pointed at
    }
    Form2->GroupBox2->setColor(*color);
    Form2->GroupBox2->setFontColor(mixing::Complement(*color));
}

void TForm1::Image1MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) {
    Q_UNUSED(Button); // every button does the same
    Q_UNUSED(Shift);
    const std::optional<TColor> color = extended::Active()
                                            ? extended::PickAt(Image1->Bitmap(), X, Y)
                                            : PixelAt(Image1->Bitmap(), X, Y);
    if (!color) {
        return; // released away from the picture: the last mix stays as it is
    }
    ShowMix(*color);
}

void ShowMix(TColor picked) {
    for (TLabel* label : {Form2->Label1, Form2->Label2, Form2->Label3, Form2->Label4, Form2->Label5,
                          Form2->Label6, Form2->Label7, Form2->Label8}) {
        label->setVisible(false);
    }
    MaxChannel = 0;
    MidChannel = 0;
    BlackShare = 0;
    WhiteShare = 0;
    Form2->Label11->setCaption(QString::fromStdString(mixing::RgbText(picked)));

    const mixing::ChannelOrder order = mixing::OrderChannels(picked);
    MaxChannel = order.MaxChannel;
    MidChannel = order.MidChannel;
    MinChannel = order.MinChannel;
    PrimaryColor = order.PrimaryColor;
    SecondaryColor = order.SecondaryColor;

    Form2->Label5->setColor(picked);
    Form2->GroupBox1->setColor(picked);
    ShowMixParts(PrimaryColor, SecondaryColor, MaxChannel, MidChannel, MinChannel);
    extended::MixShown(picked);
}

void ShowMixParts(TColor& Primary, TColor& Secondary, float& Max, float& Mid, float& Min) {
    Form1->setWindowTitle(InvitationCaption());

    const int quality = Form2->TrackBar2->Position();
    const mixing::MixCaptions mix =
        mixing::Describe(Max, Mid, Min, quality, QLocale::system().decimalPoint().toStdString());
    WhiteShare = mix.shares.white;
    BlackShare = mix.shares.black;
    Mid = mix.shares.secondary;
    Max = mix.shares.primary;

    Form2->Label1->setColor(Primary);
    Form2->Label2->setColor(Secondary);
    Form2->Label3->setColor(clBlack);
    Form2->Label4->setColor(clWhite);
    for (TLabel* label : {Form2->Label5, Form2->Label6, Form2->Label7, Form2->Label8}) {
        label->setVisible(true);
    }

    const std::pair<TLabel*, const std::optional<std::string>*> parts[] = {
        {Form2->Label1, &mix.primary},
        {Form2->Label2, &mix.secondary},
        {Form2->Label3, &mix.black},
        {Form2->Label4, &mix.white},
    };
    for (const auto& [label, caption] : parts) {
        if (*caption) {
            label->setVisible(true);
            label->setCaption(QString::fromStdString(**caption));
        }
    }

    Form1->setWindowTitle(InvitationCaption());
}
