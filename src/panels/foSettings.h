#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class TCustomIniFile;

// The settings dialog of the display presets. Its class operations build preset lists and
// write the default presets into the settings file.
class TfrmSettings : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSettings(QWidget* parent = nullptr);

    // Writes the four default presets and "Count" = 4 into ini, writes the file and returns 4.
    // A failed write is reported; the presets stay in memory and reach the disk with the next
    // write of the file.
    static int InitIni(TCustomIniFile* ini);
    // Fills AComboBox with the preset names of ini, writing the default presets first when
    // ini holds none; keeps the selected position unless it was the first or none.
    static void ComboAufbauen(QComboBox* AComboBox, TCustomIniFile* ini);
};
