#pragma once

#include "Canvas.h"

#include <QWidget>
#include <functional>

class QMouseEvent;

// A panel of a window: its paint and resize events go to handlers of the window that owns it,
// which pass them on to the object that draws the panel. Paints draw through TCanvas.
class TPanel : public QWidget {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);

    std::function<void(TPanel* sender, TCanvas& canvas, const TRectF& rect)> OnPaint;
    std::function<void(TPanel* sender)> OnResize;
    std::function<void(TPanel* sender, QMouseEvent* event)> OnMouseDown;
    std::function<void(TPanel* sender, QMouseEvent* event)> OnMouseMove;
    std::function<void(TPanel* sender, QMouseEvent* event)> OnMouseUp;
    std::function<void(TPanel* sender, QMouseEvent* event)> OnDblClick;

    double Width() const { return width(); }
    double Height() const { return height(); }
    // Asks for a repaint (the paint runs in the next paint cycle).
    void Repaint() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
