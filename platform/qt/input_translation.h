// The widget behind a window of a program's own class and behind a dialog:
// it turns the user's input into the platform's queued messages.
#pragma once

#include <QWidget>

#include "platform/qt/layer_internals.h"

namespace velmark::win {

class PlainWindow : public QWidget {
  public:
    PlainWindow(Window& window, QWidget* parent);

  protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void PostMouse(UINT message, QMouseEvent* event);
    HWND handle_;
};

}  // namespace velmark::win
