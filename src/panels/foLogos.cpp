#include "foLogos.h"

TfrmLogos* frmLogos = nullptr;

// The pictures live in this library's resources; a static library must register them itself or
// the linker drops them.
static void InitLogoResources() {
    Q_INIT_RESOURCE(resources);
}

namespace {

QImage LoadLogo(const char* name) {
    static const bool registered = (InitLogoResources(), true);
    (void)registered;
    return QImage(QStringLiteral(":/logos/") + QLatin1String(name))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TfrmLogos::TfrmLogos(QWidget* parent)
    : QWidget(parent), imgHoch(LoadLogo("Hoch.png")), imgBreit(LoadLogo("Breit.png")),
      imgHochDunkel(LoadLogo("HochDunkel.png")), imgBreitDunkel(LoadLogo("BreitDunkel.png")),
      imgProt(LoadLogo("Prot.png")) {
    resize(808, 600);
}
