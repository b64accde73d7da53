#include "windows/Unit7.h"

TForm7* Form7 = nullptr;

TForm7::TForm7(QWidget* parent) : TForm(parent) {
    setupUi(this);
    Loaded();
}
