#pragma once

#include <QImage>
#include <QWidget>

// Holds the program's logo pictures (from the resources); never shown.
class TfrmLogos : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLogos(QWidget* parent = nullptr);

    QImage imgHoch;        // 564 x 401, screen logo for areas up to 2.5 times as wide as high
    QImage imgBreit;       // 1590 x 298, screen logo for wider areas
    QImage imgHochDunkel;  // as imgHoch, for a dark background
    QImage imgBreitDunkel; // as imgBreit, for a dark background
    QImage imgProt;        // 582 x 413, logo of the measurement report
};

extern TfrmLogos* frmLogos;
