#pragma once

#include <QString>

class QComboBox;

// The text of the selected entry; empty when no entry is selected.
QString ComboText(const QComboBox* AComboBox);

// Clears the selection, then selects the first entry whose text equals AText exactly (letter
// case counts); no match leaves no entry selected.
void SetComboText(QComboBox* AComboBox, const QString& AText);
