/*
 * Gives the user-facing text of any exception, preferring the stored QString of Exception.
 */
#include "Exception.h"

QString ExceptionText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}
