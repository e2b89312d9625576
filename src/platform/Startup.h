#pragma once

class QLocale;

// What every entry point (the program, the tests, the screenshot tool) sets right after creating
// the application: machine number formats stay "C" (QApplication switches the C library to the
// system locale), the user's formats come from userLocale, and "Helvetica" and "Arial" map to the
// metric twin "Liberation Sans", so text measures the same on every machine whatever else
// provides these families. Qt's own dialogs get the translations for userLocale's language.
void InitProgramEnvironment(const QLocale& userLocale);
