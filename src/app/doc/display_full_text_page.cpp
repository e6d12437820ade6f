/*
 * Shows one text in full on a page of its own: a bar with a back button and a title, then the
 * selectable text in a scroll area. The constructor builds everything once from the string it is
 * given, so a page already open does not follow later changes of the document or the language. The
 * title goes through translate(), which picks one of three one-row tables by the session's
 * language.
 */
#include "app/doc/display_full_text_page.h"

#include "app/doc/doc_detail_widgets.h"
#include "guest/guest_ui/guest_fields.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_style.h"
#include "models/design_model.h"
#include "providers/memory_data_provider.h"
#include "ui_base/ui_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

const QList<LabelModel> &DisplayFullTextPage::labelsEN()
{
    static const QList<LabelModel> rows = labelRows({{"title", "Full Text"}});
    return rows;
}

const QList<LabelModel> &DisplayFullTextPage::labelsFR()
{
    static const QList<LabelModel> rows = labelRows({{"title", "Texte intégral"}});
    return rows;
}

const QList<LabelModel> &DisplayFullTextPage::labelsES()
{
    static const QList<LabelModel> rows = labelRows({{"title", "Texto completo"}});
    return rows;
}

QString DisplayFullTextPage::translate()
{
    const QList<LabelModel> *rows =
        labelTableFor(MemoryDataProvider::instance().language(), labelsEN(), labelsFR(), labelsES());
    return labelValue(rows, u"title").value_or(QStringLiteral("Error: title"));
}

// The string is moved into m_text, so the body reads m_text and not the emptied parameter.
DisplayFullTextPage::DisplayFullTextPage(QString text, QWidget *parent) : Page(parent), m_text(std::move(text))
{
    setObjectName(QStringLiteral("DisplayFullTextPage"));
    const GuestPalette palette = guestPalette();
    const DesignModel &design = guestDesign();
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("topBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    auto *back = new GuestIconButton(palette, guestIcon(QStringLiteral("arrow_back")), 22, palette.text, 42,
                                     guestT(QStringLiteral("back")), [this] {
                                         // pop() names no page: without this test, a press
                                         // arriving while another page is on top could close that
                                         // one.
                                         if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
                                             nav->pop();
                                     });
    back->setObjectName(QStringLiteral("back"));
    back->setToolTip(guestT(QStringLiteral("back")));
    row->addWidget(back);
    auto *title = guestTextLabel(translate(), appHeadline2(design.textColor).apply(font()), palette.text);
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(false);
    title->setAccessibleName(translate());
    row->addWidget(title, 1);
    col->addWidget(bar);

    auto *content = new QWidget;
    auto *inner = new QVBoxLayout(content);
    inner->setContentsMargins(24, 16, 24, 32);
    m_label = selectableText(m_text, appBodyTextItalic(design.textColor).apply(font()), QColor::fromRgba(design.textColor));
    m_label->setObjectName(QStringLiteral("fullText"));
    // Tab and a click both give the label the focus, which it needs for copying by keyboard.
    m_label->setFocusPolicy(Qt::StrongFocus);
    inner->addWidget(m_label);
    // Takes the spare height, so that a short text stays at the top.
    inner->addStretch(1);
    auto *scroll = plainScrollArea(content, palette);
    scroll->setObjectName(QStringLiteral("textScroll"));
    col->addWidget(scroll, 1);
}

void DisplayFullTextPage::paintEvent(QPaintEvent *)
{
    // The design is read at each paint, while the labels keep the colours taken in the
    // constructor.
    QPainter(this).fillRect(rect(), getDecorationMain(guestDesign()));
}
