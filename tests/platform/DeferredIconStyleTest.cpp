/*
 * Checks a proxy style installed over the application's style: its icons must draw the same pixels
 * as those of the style beneath, and a menu bar too narrow for its menus must show an extension
 * button with an icon. Both tests call install, which acts on the application-wide style; a
 * repeated call must leave the style object as it is.
 */
#include "DeferredIconStyle.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// QImage equality also compares the format, so both sides are brought to one format before their
// pixels are compared.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(DeferredIconStyle, ExtensionIconsDrawAsTheWrappedStyleDrawsThem)
{
    DeferredIconStyle::install();
    QStyle *style = QApplication::style();
    DeferredIconStyle::install();
    EXPECT_EQ(QApplication::style(), style); // wrapped once
    const auto *proxy = qobject_cast<QProxyStyle *>(style);
    ASSERT_NE(proxy, nullptr);
    for (QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton,
          QStyle::SP_DialogOkButton}) {
        SCOPED_TRACE(int(which));
        const QIcon icon = style->standardIcon(which);
        const QIcon wrapped = proxy->baseStyle()->standardIcon(which);
        EXPECT_FALSE(icon.isNull());
        // Two null images are equal, so the comparison below would prove nothing without this.
        ASSERT_FALSE(imageOf(wrapped).isNull());
        EXPECT_EQ(imageOf(icon), imageOf(wrapped));
        EXPECT_EQ(icon.availableSizes(), wrapped.availableSizes());
    }
}

// Squeezed below its menus, the menu bar shows its extension button, icon and all.
TEST(DeferredIconStyle, MenuBarThatDoesNotFitShowsItsExtensionButton)
{
    DeferredIconStyle::install();
    QMainWindow window;
    auto *bar = new QMenuBar(&window);
    window.setMenuBar(bar);
    for (int i = 0; i < 12; ++i)
        bar->addMenu(QStringLiteral("Menu number %1").arg(i))->addAction(QStringLiteral("item"));
    window.resize(160, 120);
    window.show();
    // Runs the pending show and layout events that decide whether the extension button is visible.
    QApplication::processEvents();
    auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible());
    EXPECT_FALSE(extension->icon().pixmap(QSize(16, 16)).isNull());
}

} // namespace
