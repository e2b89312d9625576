#include "foLogos.h"

TfrmLogos* frmLogos = nullptr;

TfrmLogos::TfrmLogos(QWidget* parent) : QWidget(parent) {}
