#include "app/admin/admin_widgets.h"

#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "ui_base/navigation.h"
#include "ui_base/shared_icon.h"
#include "widgets/app_assets.h"
#include "widgets/assets.h"
#include "widgets/image_widget.h"

#include <QChildEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

static void initAdminIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(admin_icons);
        return true;
    }();
    Q_UNUSED(done);
}

QIcon adminIcon(const QString &name)
{
    initAdminIcons();
    const QString path = QStringLiteral(":/admin/icons/%1.svg").arg(name);
    if (QFile::exists(path))
        return sharedIcon(path);
    const QIcon app = appIcon(name);
    return app.isNull() ? guestIcon(name) : app;
}

QColor adminActiveGreen(const GuestPalette &palette)
{
    return palette.isDark ? QColor::fromRgba(0xFF69DB7C) : QColor::fromRgba(0xFF2B8A3E);
}

// ------------------------------------------------------------------ tap box

AdminTapBox::AdminTapBox(const GuestPalette &palette, const QString &accessibleName, std::function<void()> onTap,
                         qreal radius, QWidget *parent)
    : GuestTappable(palette, std::move(onTap), parent), m_radius(radius)
{
    setAccessibleName(accessibleName);
    setText(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Labels inside take their own text colour, not the button's.
    setForegroundRole(QPalette::WindowText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void AdminTapBox::setFill(const QColor &fill, const QColor &border)
{
    m_fill = fill;
    m_border = border;
    update();
}

void AdminTapBox::passPointerThrough()
{
    for (QWidget *w : findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AdminTapBox::childEvent(QChildEvent *event)
{
    GuestTappable::childEvent(event);
    if (event->added() && event->child()->isWidgetType())
        static_cast<QWidget *>(event->child())->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize AdminTapBox::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QSize(40, 40);
}

QSize AdminTapBox::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(40, 40);
}

bool AdminTapBox::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

int AdminTapBox::heightForWidth(int width) const
{
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

QPainterPath AdminTapBox::shape() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    return path;
}

void AdminTapBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_fill.isValid() || m_border.isValid()) {
        p.setPen(m_border.isValid() ? QPen(m_border, 1) : Qt::NoPen);
        p.setBrush(m_fill.isValid() ? QBrush(m_fill) : Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }
    paintInk(p, m_palette.text);
    paintFocus(p);
}

// ------------------------------------------------------------------ pill

AdminPill::AdminPill(const QString &text, const QColor &color, const QIcon &icon, QWidget *parent)
    : QWidget(parent), m_text(text), m_color(color)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(9, 3, 10, 3);
    row->setSpacing(5);
    if (!icon.isNull())
        row->addWidget(new GuestTintedIcon(icon, 13, color));
    auto *label = new GuestText(text, guestFont(12, 700), color);
    label->setMaxLines(1);
    row->addWidget(label);
    setAccessibleName(text);
    // A long role name is cut rather than widening its card.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void AdminPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.14);
    QColor line = m_color;
    line.setAlphaF(0.35);
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
}

// ------------------------------------------------------------------ avatar

MemberAvatar::MemberAvatar(const QString &thumbnailKey, int size, QWidget *parent)
    : QWidget(parent), m_key(thumbnailKey), m_size(size)
{
    setFixedSize(size, size);
    if (!m_key.isEmpty()) {
        auto *image = new ImageWidget(m_key, size, size, ImageFit::Cover, this);
        image->setGeometry(0, 0, size, size);
        image->setMask(QRegion(0, 0, size, size, QRegion::Ellipse));
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void MemberAvatar::paintEvent(QPaintEvent *)
{
    if (!m_key.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, m_size, m_size));
    p.setClipPath(circle);
    const QPixmap pm = assetPixmap(placeholderAsset);
    if (!pm.isNull())
        p.drawPixmap(QRectF(0, 0, m_size, m_size), pm, QRectF(pm.rect()));
}

// ------------------------------------------------------------------ card

AdminCard::AdminCard(const GuestPalette &palette, const QIcon &icon, const QString &title, QWidget *parent)
    : QWidget(parent), m_palette(palette)
{
    setAccessibleName(title);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(18, 16, 18, 18);
    col->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new GuestTintedIcon(icon, 20, palette.accent));
    QLabel *label = guestTextLabel(title, guestFont(16, 700), palette.text);
    label->setObjectName(QStringLiteral("cardTitle"));
    head->addWidget(label, 1);
    col->addLayout(head);
    m_content = new QVBoxLayout;
    m_content->setSpacing(12);
    col->addLayout(m_content);
}

void AdminCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_palette.line, 1));
    p.setBrush(m_palette.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// ------------------------------------------------------------------ card frame

AdminCardFrame::AdminCardFrame(const GuestPalette &palette, bool strong, QWidget *parent)
    : QWidget(parent), m_palette(palette), m_strong(strong)
{
}

void AdminCardFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal pen = m_strong ? 2 : 1;
    p.setPen(QPen(m_strong ? m_palette.accent : m_palette.line, pen));
    p.setBrush(m_palette.card);
    const qreal in = pen / 2;
    p.drawRoundedRect(QRectF(rect()).adjusted(in, in, -in, -in), 16, 16);
}

// ------------------------------------------------------------------ top bar

QWidget *adminTopBar(const GuestPalette &palette, const QString &title, QWidget *page, QWidget *trailing)
{
    auto *top = new QWidget;
    auto *col = new QVBoxLayout(top);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(8);
    QPointer<QWidget> owner(page);
    auto *back = new GuestIconButton(palette, adminIcon(QStringLiteral("arrow_back")), 22, palette.text, 44,
                                     guestT(QStringLiteral("back")), [owner] {
                                         Navigator *nav = owner ? Navigator::of(owner) : nullptr;
                                         if (nav && nav->depth() > 1 && nav->isOnTop(owner))
                                             nav->pop();
                                     });
    back->setObjectName(QStringLiteral("back"));
    row->addWidget(back);
    QLabel *label = guestTextLabel(title, guestFont(18, 700), palette.text);
    label->setObjectName(QStringLiteral("title"));
    label->setWordWrap(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(label, 1);
    if (trailing)
        row->addWidget(trailing);
    col->addWidget(bar);
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    QPalette rp = rule->palette();
    rp.setColor(QPalette::Window, palette.line);
    rule->setPalette(rp);
    col->addWidget(rule);
    return top;
}
