// libFuzzer target for the measurement file reader: any bytes must end in a read file or one of
// the reader's messages, never in a crash, a hang or a huge allocation. Not part of the test
// binaries; build and run by hand (inputs that once failed go to tests/fixtures/):
//
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fPIC \
//     -Isrc/platform -Isrc/data $(pkg-config --cflags Qt6Core) tests/fuzz/LoadSaveFuzz.cpp \
//     src/data/uLoadSave.cpp src/data/uStringIniFile.cpp src/data/uConst.cpp \
//     src/platform/Exception.cpp src/platform/FormatSettings.cpp src/platform/IniFile.cpp \
//     $(pkg-config --libs Qt6Core) -o /tmp/loadsave-fuzz
//   /tmp/loadsave-fuzz -max_total_time=600 -rss_limit_mb=2048 <corpus folder>
#include "Exception.h"
#include "uLoadSave.h"
#include "uStringIniFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const auto inhalt = TDateiverwaltung::Lesen(bytes);
        if (inhalt) {
            TStringIniFile info;
            TMwTag tag;
            TDateiZiel ziel;
            ziel.Datum = [](const QString&) {};
            ziel.Ereignisse = [](const QString&) {};
            ziel.IniInfo = &info;
            ziel.Tageswerte = &tag;
            TDateiverwaltung::Anwenden(*inhalt, ziel);
        }
    } catch (const Exception&) {
        // one of the reader's messages
    }
    return 0;
}
