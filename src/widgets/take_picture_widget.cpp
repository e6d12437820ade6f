/*
 * Builds a page with a heading bar over a scrolling card and runs the choice of one picture from
 * it. The gallery button starts choosePicture(), which waits for the file dialog, reads the chosen
 * file whole into memory and passes its bytes and name to the callback; a cancelled dialog or a
 * failed read ends it without that call. The back and cancel buttons both go through close().
 */
#include "widgets/take_picture_widget.h"

#include <QAbstractButton>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_or_divider.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "models/design_model.h"
#include "widgets/common_widgets.h"
#include "widgets/file_picker.h"
#include "widgets/icon_button.h"
#include "widgets/svg_widget.h"
#include "ui_base/ui_helpers.h"
#include "guest/guest_ui/guest_scroll_bar.h"

namespace {
QColor argb(quint32 c)
{
    return QColor::fromRgba(c);
}

// The 150 x 150 dashed frame with the picture symbol in its centre.
class PictureFrame : public QWidget
{
public:
    explicit PictureFrame(const QColor &color) : m_color(color)
    {
        setFixedSize(150, 150);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(new SvgWidget(QStringLiteral("image.svg"), color.rgba(), 80), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        DottedBorderPainter{m_color, 1, 5, 3}.paint(p, QSizeF(size()));
    }

private:
    QColor m_color;
};

// "Gallery": the picture symbol and the label in the link colour.
class GalleryButton : public QAbstractButton
{
public:
    GalleryButton(quint32 color, std::function<void()> onPressed)
        : m_color(color), m_onPressed(std::move(onPressed)), m_icon(QStringLiteral("image.svg"), color, 26)
    {
        setText(QStringLiteral("Gallery"));
        setCursor(Qt::PointingHandCursor);
        // Has Qt repaint the button when the pointer enters or leaves; without it the tint that
        // paintEvent() takes from underMouse() could go stale.
        setAttribute(Qt::WA_Hover);
        // The icon is a member without a parent and is not put in a layout: it serves only to
        // measure and render the picture that paintEvent() draws.
        m_icon.hide();
        connect(this, &QAbstractButton::clicked, this, [this] { guestInvoke(m_onPressed); });
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF fm(labelFont());
        // Left padding, icon, gap, text, right padding: a label 50 wide asks for 108. The 26 must
        // match the icon width given in the constructor.
        return QSize(qCeil(12 + 26 + 8 + fm.horizontalAdvance(text()) + 12), qMax(40, qCeil(fm.height()) + 12));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            QColor under = argb(m_color);
            under.setAlphaF(isDown() ? 0.14f : 0.07f);
            p.setPen(Qt::NoPen);
            p.setBrush(under);
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QSizeF icon = m_icon.drawnSize();
        p.drawImage(QRectF(QPointF(12, (height() - icon.height()) / 2), icon), m_icon.render(devicePixelRatioF()));
        p.setFont(labelFont());
        p.setPen(argb(m_color));
        // The text starts after padding, icon and gap (12 + 26 + 8 = 46) and its box runs to the
        // right edge, so at the hinted width of 108 it has 62 for a label of 50.
        p.drawText(QRectF(12 + icon.width() + 8, 0, width() - icon.width() - 20, height()),
                   Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    }

private:
    // Shared by sizeHint() and paintEvent(), so the text is measured in the font it is drawn in.
    QFont labelFont() const { return appBodyTextBold(m_color).apply(font()); }

    quint32 m_color;
    std::function<void()> m_onPressed;
    SvgWidget m_icon;
};

// The card: a 1 px border in the text colour, corners rounded 10.
class PickerCard : public QWidget
{
public:
    explicit PickerCard(const QColor &border) : m_border(border) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_border, 1));
        p.setBrush(Qt::NoBrush);
        // A 1 px pen is centred on its path: inset by half a pixel, the stroke fills whole pixels
        // inside the widget instead of being cut in half at the edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor m_border;
};
} // namespace

QString TakePictureWidget::imageFilter()
{
    return QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)");
}

QString TakePictureWidget::fileNameOf(const QString &path)
{
    // The later of the two separators counts, so mixed paths work: in "C:\pics/cat.png" they stand
    // at 2 and 7, and the name starts at 8. A path that ends in a separator gives an empty name.
    const qsizetype cut = qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? path : path.mid(cut + 1);
}

TakePictureWidget::TakePictureWidget(const QString &title, const QString &text, OnPicked onPicked, QWidget *parent)
    : Page(parent), m_onPicked(std::move(onPicked))
{
    const DesignModel &design = guestDesign();
    const QColor textColor = argb(design.textColor);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget;
    // A plain child widget shows its palette's window colour only when it fills its own
    // background; otherwise the page's backdrop would show through the bar.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, argb(design.backgroundColor));
    bar->setPalette(barPalette);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 12, 0);
    row->addWidget(new IconButton(guestIcon(QStringLiteral("arrow_back")), textColor, guestT(QStringLiteral("back")),
                                  [this] { close(); }));
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(appHeadline1(design.textColor).apply(heading->font()));
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::WindowText, textColor);
    heading->setPalette(headingPalette);
    // The label's text width no longer counts in the layout, so a long title is cut off rather
    // than forcing the page wider.
    heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(heading, 1);
    column->addWidget(bar);

    // The card, in a list inside the design's container.
    m_card = new PickerCard(textColor);
    auto *inCard = new QVBoxLayout(m_card);
    inCard->setContentsMargins(16, 16, 16, 16);
    inCard->setSpacing(12);
    inCard->addWidget(new TitleWidget(title, design.textColor));
    auto *explanation = new QLabel(text);
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setFont(appBodyTextItalic(design.textColor).apply(explanation->font()));
    QPalette explanationPalette = explanation->palette();
    explanationPalette.setColor(QPalette::WindowText, textColor);
    explanation->setPalette(explanationPalette);
    inCard->addWidget(explanation);
    QColor faint = textColor;
    faint.setAlphaF(0.2f);
    inCard->addWidget(guestRule(faint));
    inCard->addWidget(new PictureFrame(textColor), 0, Qt::AlignHCenter);
    inCard->addWidget(new GalleryButton(design.linkColor, [this] { choosePicture(); }), 0, Qt::AlignHCenter);
    inCard->addWidget(guestRule(textColor));
    inCard->addWidget(new ButtonCancelWidget(QStringLiteral("Cancel"), [this] { close(); }), 0, Qt::AlignHCenter);

    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 16, 0, 16);
    listLayout->addWidget(m_card, 0, Qt::AlignHCenter | Qt::AlignTop);
    listLayout->addStretch(1);
    auto *scroll = new QScrollArea;
    guestThinScrollBars(scroll, guestPalette());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(list);
    // Must come after setWidget(), which turns the list's background filling on; done earlier, it
    // would be undone and the list would cover the container's background.
    list->setAutoFillBackground(false);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 8);
    bodyLayout->addWidget(new ContainerWidget(scroll));
    column->addWidget(body, 1);
    // Comes after m_card is set, since resizeEvent() uses the card without a check.
    resize(800, 600);
}

void TakePictureWidget::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), getDecorationMain(guestDesign()));
}

// A page 800 wide gives a card of 640; below 250 the floor of 200 takes over.
void TakePictureWidget::resizeEvent(QResizeEvent *)
{
    // 80 % of the window's width.
    m_card->setFixedWidth(qMax(200, int(width() * 0.8)));
}

void TakePictureWidget::close()
{
    // Pops only while this page is on top, so a repeated press cannot remove the page beneath it.
    // Outside a navigator nothing happens.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

// The gallery button drops the returned task, so the coroutine runs on by itself and has to deal
// with its own failures.
QCoro::Task<void> TakePictureWidget::choosePicture()
{
    // The earlier name goes before the dialog opens, so a cancelled or failed dialog leaves
    // fileName() empty.
    m_fileName.reset();
    update();
    // The page can be destroyed while the dialog is open, but the coroutine goes on. After the
    // wait no member may be touched until this pointer has been checked.
    QPointer<TakePictureWidget> self(this);
    std::optional<QString> path;
    try {
        path = co_await FilePicker::instance().openFile(this, QStringLiteral("Gallery"), imageFilter());
    } catch (const std::exception &e) {
        qWarning("Picture picker: the file dialog failed: %s", e.what());
        co_return;
    }
    if (!path || !self)
        co_return;
    // Set before the file is read: if opening or reading then fails, fileName() still gives the
    // choice although the callback is not run.
    m_fileName = fileNameOf(*path);
    update();
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        co_return;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when it stops on an error, so only the file's error state
    // tells a partial picture from a whole one.
    if (file.error() != QFileDevice::NoError)
        co_return;
    // A copy, because the callback takes a reference and a new choice started inside it would
    // reset m_fileName.
    const QString name = *m_fileName;
    if (m_onPicked) {
        try {
            m_onPicked(bytes, name);
        } catch (const std::exception &e) {
            qWarning("Picture picker: the caller failed: %s", e.what());
        }
    }
}
