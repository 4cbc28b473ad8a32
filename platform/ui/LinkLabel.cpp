/*
 * Gives a window one solid background colour, centres a label's text, and turns a label into a
 * link that the desktop opens when it is clicked. SetLinkLabel stores the target on the label as a
 * property, and GetLinkTarget reads that property back. With an empty target the label shows plain
 * text and opens nothing. With a target, the label holds a rich-text anchor in the given colour.
 */
#include "platform/ui/LinkLabel.h"

#include <QLabel>
#include <QPalette>
#include <QUrl>
#include <QWidget>

#include "platform/wnd/Wnd.h"

namespace {
// The low byte is red, the next byte green and the third blue. For example, 0x00FF8000 gives red
// 0x00, green 0x80 and blue 0xFF.
QColor ToQColor(COLORREF c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
}  // namespace

namespace plat {

void SetWindowBackground(CWnd& window, COLORREF colour) {
    QWidget* widget = window.GetWidget();
    if (!widget) return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    widget->setPalette(palette);
    // Without auto-fill the widget does not paint the palette's Window colour behind itself.
    widget->setAutoFillBackground(true);
}

void CenterLabelText(QWidget* label) {
    if (auto* l = qobject_cast<QLabel*>(label)) l->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
}

void SetLinkLabel(QWidget* label, const std::string& text, const std::string& target, COLORREF colour) {
    auto* l = qobject_cast<QLabel*>(label);
    if (!l) return;
    const QString shown = QString::fromStdString(text).toHtmlEscaped();
    // The property is stored before the branch, so a plain label stores an empty target and
    // GetLinkTarget returns it empty.
    l->setProperty("trqkLinkTarget", QString::fromStdString(target));
    if (target.empty()) {
        l->setTextFormat(Qt::PlainText);
        l->setText(QString::fromStdString(text));
        l->setOpenExternalLinks(false);
        return;
    }
    // The target is handed to the desktop only as a link, never to a shell.
    const QString href = QUrl(QString::fromStdString(target)).toString(QUrl::FullyEncoded).toHtmlEscaped();
    // The target is URL-encoded and then HTML-escaped, so a quote or ampersand in it stays inside
    // the href attribute.
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                   .arg(href, ToQColor(colour).name(), shown));
    l->setOpenExternalLinks(true);
    l->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
}

std::string GetLinkTarget(const QWidget* label) {
    // A null label gives an empty string, and so does a label whose property was never set.
    return label ? label->property("trqkLinkTarget").toString().toStdString() : std::string();
}

}  // namespace plat
