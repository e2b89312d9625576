#pragma once

#include <QDialog>

// The instrument dialog for the XL2 sound level meter.
class TfrmXL2 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmXL2(QWidget* parent = nullptr);
};

extern TfrmXL2* frmXL2;
