#include "app/Unit1.h"

#include "splash/Unit6.h"

TForm1* Form1 = nullptr;

namespace {
constexpr int kSplashMilliseconds = 4000;
} // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent), Timer1(new TTimer(this, kSplashMilliseconds)) {
    setupUi(this);
    Loaded();
    connect(Timer1, &TTimer::OnTimer, this, &TForm1::Timer1Timer);
}

void TForm1::FormCreate() {
    Form1->Timer1->setEnabled(true);
}

void TForm1::Timer1Timer() {
    Form6->setVisible(false);
}
