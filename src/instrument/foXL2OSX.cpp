#include "foXL2OSX.h"

TfrmXL2* frmXL2 = nullptr;

TfrmXL2::TfrmXL2(QWidget* parent) : QDialog(parent) {}
