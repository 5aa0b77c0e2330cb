#pragma once

#include <QProxyStyle>

// The application's style as it is, but for the icons of the toolbar and menu bar extension
// buttons, which are read from their image files only when first drawn. The first icon read
// from a file makes Qt look through every image-format plugin, and a menu bar asks for its
// extension button's icon when it is made, though the button shows only when the menus do not
// fit in the window.
class DeferredIconStyle : public QProxyStyle
{
public:
    // Wraps the application's style in one, once.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    explicit DeferredIconStyle(QStyle *base);
};
