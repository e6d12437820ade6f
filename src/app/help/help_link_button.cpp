/*
 * Builds a help link whose label follows the language MemoryDataProvider holds at construction,
 * and whose click pushes a help page for its topic onto the navigator found for it.
 */
#include "app/help/help_link_button.h"

#include "guest/guest_ui/guest_palette.h"
#include "providers/memory_data_provider.h"
#include "ui_base/shared_icon.h"

// Stays outside the anonymous namespace because Q_INIT_RESOURCE declares an external function and
// does not work inside a namespace.
static void initHelpIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(help_icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
QIcon helpIcon()
{
    initHelpIcons();
    return sharedIcon(QStringLiteral(":/help/icons/help.svg"));
}
} // namespace

QString HelpLinkButton::text(const QString &language)
{
    if (language == u"fr")
        return QStringLiteral("Besoin d'aide ?");
    if (language == u"es")
        return QStringLiteral("¿Necesitas ayuda?");
    return QStringLiteral("Need help?");
}

HelpLinkButton::HelpLinkButton(HelpTopic topic, QWidget *parent)
    : GuestLinkButton(::guestPalette(), text(MemoryDataProvider::instance().language()), {}, helpIcon(), true, false,
                      parent),
      m_topic(topic)
{
    setObjectName(QStringLiteral("helpLink"));
    setAccessibleName(text(MemoryDataProvider::instance().language()));
    setAction([this] {
        // Without a navigator the click does nothing.
        if (Navigator *nav = Navigator::of(this))
            nav->push(new AdminHelp(m_topic, true));
    });
}
