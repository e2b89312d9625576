/*
 * Forwards the widget's paint, resize and mouse events to optional handlers, each run inside
 * ErrorReporting::Guarded, and does nothing for an event whose handler is unset. Paint state lives
 * in a static hash keyed by top-level window: each paint loads it into a fresh TPainterCanvas and
 * stores back what the handler left, so panels of one window inherit that state in the order they
 * are painted.
 */
#include "Panel.h"

#include "ErrorReporting.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// All panels of a window draw on one canvas: what a panel object leaves set (fill colour,
// stroke, font) is still in force for the next panel painted in the same window.
struct CanvasState {
    TAlphaColor fill = 0xFF000000;
    TAlphaColor stroke = 0xFF000000;
    double thickness = 1;
    TFont font;
};

QHash<const QWidget*, CanvasState>& windowStates() {
    static QHash<const QWidget*, CanvasState> states;
    return states;
}

} // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TPanel::paintEvent(QPaintEvent*) {
    if (!OnPaint)
        return;
    QPainter painter(this);
    TPainterCanvas canvas(painter);
    const QWidget* win = window();
    auto& states = windowStates();
    if (!states.contains(win))
        QObject::connect(win, &QObject::destroyed, [win] { windowStates().remove(win); });
    CanvasState& state = states[win];
    canvas.FillColor = state.fill;
    canvas.StrokeColor = state.stroke;
    canvas.StrokeThickness = state.thickness;
    canvas.Font = state.font;
    ErrorReporting::Guarded([&] { OnPaint(this, canvas, TRectF(rect())); });
    state = {canvas.FillColor, canvas.StrokeColor, canvas.StrokeThickness, canvas.Font};
}

void TPanel::resizeEvent(QResizeEvent*) {
    if (OnResize)
        ErrorReporting::Guarded([&] { OnResize(this); });
}

void TPanel::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown)
        ErrorReporting::Guarded([&] { OnMouseDown(this, event); });
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove)
        ErrorReporting::Guarded([&] { OnMouseMove(this, event); });
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp)
        ErrorReporting::Guarded([&] { OnMouseUp(this, event); });
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (OnDblClick)
        ErrorReporting::Guarded([&] { OnDblClick(this, event); });
}
