#pragma once

#include <QWidget>

// Holds the logo pictures; never shown.
class TfrmLogos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLogos(QWidget* parent = nullptr);
};

extern TfrmLogos* frmLogos;
