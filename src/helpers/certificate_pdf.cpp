/*
 * Builds a one-page A4 certificate as PDF bytes in memory, and has helpers that decode pictures
 * and write out dates. render() walks down the page with a running y: the text and box helpers
 * take the top of their part and return its height, and the caller adds the gaps. One painter is
 * shared through Page, and its pen, brush and font carry over between helpers, so each part sets
 * what it depends on. The foot is measured first and then placed from the bottom. Failures in
 * rendering raise CertificateError, while a picture that cannot be decoded just gives no image.
 */
#include "helpers/certificate_pdf.h"

#include "helpers/qr_code.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>

namespace certificatepdf {

namespace {

const QColor ink(0x1F, 0x29, 0x37);
const QColor gold(0xB7, 0x89, 0x2B);
const QColor soft(0xF4, 0xEF, 0xE3);

// The closest faces to the PDF standard Times and Courier that the system
// has; the writer embeds what it draws with.
enum class Face { Roman, Bold, Italic, Mono, MonoBold };

// The families are tried in order, and the style hint guides the choice when none is installed.
// Hinting is off so that glyphs are not fitted to a pixel grid, which would be coarse at this
// page's 72 units per inch.
QFont font(Face face, qreal pt, qreal spacing = 0)
{
    QFont f;
    if (face == Face::Mono || face == Face::MonoBold) {
        f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                       QStringLiteral("Nimbus Mono PS"), QStringLiteral("DejaVu Sans Mono")});
        f.setStyleHint(QFont::TypeWriter);
    } else {
        f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                       QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif")});
        f.setStyleHint(QFont::Serif);
    }
    f.setPointSizeF(pt);
    f.setBold(face == Face::Bold || face == Face::MonoBold);
    f.setItalic(face == Face::Italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Keeps a reference to the painter, so it must not outlive it.
class Page {
public:
    explicit Page(QPainter &p) : m_p(p) {}

    qreal left() const { return margin; }
    qreal width() const { return pageWidth - 2 * margin; }
    qreal centre() const { return pageWidth / 2; }

    // One centred line at `y` (its top); returns its height.
    qreal centredLine(qreal y, const QString &text, const QFont &f, const QColor &color)
    {
        // The metrics are taken for the painter's device, because its resolution can differ from
        // the screen's and the text would then sit off centre. The line is neither wrapped nor
        // shrunk to fit.
        const QFontMetricsF fm(f, m_p.device());
        const qreal w = fm.horizontalAdvance(text);
        m_p.setFont(f);
        m_p.setPen(color);
        // Drawing at a point sets the baseline there, so the ascent is added to turn the top into
        // a baseline.
        m_p.drawText(QPointF(centre() - w / 2, y + fm.ascent()), text);
        return fm.height();
    }

    // Wrapped text, centred, in the column; returns its height.
    qreal centredBlock(qreal y, const QString &text, const QFont &f, const QColor &color, bool draw = true)
    {
        const QRectF box(left(), y, width(), pageHeight);
        // boundingRect() measures with the painter's current font, so the font is set even when
        // nothing is drawn. The box is a whole page high, which leaves the wrapping to its width.
        m_p.setFont(f);
        const QRectF used = m_p.boundingRect(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        if (draw) {
            m_p.setPen(color);
            m_p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
        }
        return used.height();
    }

    void rule(qreal y)
    {
        m_p.fillRect(QRectF(centre() - 110, y, 220, 1), gold);
    }

    QPainter &painter() { return m_p; }

private:
    QPainter &m_p;
};

void drawFrame(QPainter &p, const Content &c)
{
    // Painted before the rest of the page, so that the text and frame lie over it.
    if (c.watermark && !c.watermark->isNull()) {
        QSizeF size = c.watermark->size();
        // Fits the picture into a square of 320 without distortion: 640 by 320 becomes 320 by 160.
        size.scale(320, 320, Qt::KeepAspectRatio);
        const QRectF target(pageWidth / 2 - size.width() / 2, pageHeight / 2 - size.height() / 2, size.width(),
                            size.height());
        // Saving and restoring keeps the opacity to this image; otherwise the rest of the page
        // would be drawn at 6 percent too.
        p.save();
        p.setOpacity(0.06);
        p.drawImage(target, *c.watermark);
        p.restore();
    }
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its rectangle, so the thick line covers 20.5 to 23.5 from the page edge
    // and the thin one 26.5 to 27.5, leaving 3 units between them.
    p.setPen(QPen(gold, 3));
    p.drawRect(QRectF(22, 22, pageWidth - 44, pageHeight - 44));
    p.setPen(QPen(gold, 1));
    p.drawRect(QRectF(27, 27, pageWidth - 54, pageHeight - 54));
}

void drawSeal(Page &page, qreal top, const Content &c)
{
    QPainter &p = page.painter();
    // The seal is 64 high, so its centre lies 32 below the top. Nothing is returned, and render()
    // adds the same 64 itself.
    const QPointF centre(page.centre(), top + 32);
    p.setPen(QPen(gold, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 31, 31); // 64 across, the line included
    if (c.seal && !c.seal->isNull()) {
        const QRectF circle(centre.x() - 26, centre.y() - 26, 52, 52);
        QSizeF size = c.seal->size();
        // Expanding fills the whole circle rather than fitting inside it: 100 by 50 becomes 104 by
        // 52, and the clip cuts 26 from each side.
        size.scale(52, 52, Qt::KeepAspectRatioByExpanding);
        QPainterPath clip;
        clip.addEllipse(circle);
        p.save();
        p.setClipPath(clip);
        p.drawImage(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                           size.height()),
                    *c.seal);
        p.restore();
        return;
    }
    // Without a picture, two text lines stand in, stacked as one block around the centre: heights
    // of 14 and 10 start 12 above it.
    const QFont topFont = font(Face::Bold, c.sealTopPt);
    const QFont bottomFont = font(Face::Roman, 8);
    const qreal h1 = QFontMetricsF(topFont, p.device()).height();
    const qreal h2 = QFontMetricsF(bottomFont, p.device()).height();
    const qreal y = centre.y() - (h1 + h2) / 2;
    page.centredLine(y, c.sealTop, topFont, gold);
    page.centredLine(y + h1, c.sealBottom, bottomFont, ink);
}

// The label and value of one information line, centred as one row.
qreal drawInfoLine(Page &page, qreal y, const QString &label, const QString &value)
{
    QPainter &p = page.painter();
    const QFont lf = font(Face::Roman, 11);
    const QFont vf = font(Face::Bold, 11);
    const QFontMetricsF lm(lf, p.device());
    const QFontMetricsF vm(vf, p.device());
    const QString head = label + QStringLiteral(": ");
    const qreal w = lm.horizontalAdvance(head) + vm.horizontalAdvance(value);
    // The two fonts may differ in ascent, so the larger one sets a common baseline for label and
    // value.
    const qreal ascent = qMax(lm.ascent(), vm.ascent());
    qreal x = page.centre() - w / 2;
    p.setFont(lf);
    p.setPen(gold);
    p.drawText(QPointF(x, y + ascent), head);
    x += lm.horizontalAdvance(head);
    p.setFont(vf);
    p.setPen(ink);
    p.drawText(QPointF(x, y + ascent), value);
    return qMax(lm.height(), vm.height());
}

qreal drawQrBox(Page &page, qreal y, const Content &c)
{
    QPainter &p = page.painter();
    const QFont captionFont = font(Face::Roman, 9);
    const QFontMetricsF cm(captionFont, p.device());
    // The code is 132 wide, and a longer caption widens the box around it: a caption of 200 gives
    // a box of 224 with the code still centred.
    const qreal inner = qMax<qreal>(132, cm.horizontalAdvance(c.qrCaption));
    const qreal boxW = inner + 24;
    // From the top: padding, code, gap, caption, padding. The code's origin and the caption's
    // position below repeat these numbers, so they must change together.
    const qreal boxH = 12 + 132 + 6 + cm.height() + 12;
    const QRectF box(page.centre() - boxW / 2, y, boxW, boxH);
    p.setPen(QPen(gold, 0.8));
    p.setBrush(soft);
    p.drawRect(box);

    const QList<QList<bool>> modules = qrcode::modules(c.qrText);
    // An empty result ends the whole document, and the check also keeps the division below from
    // dividing by zero.
    if (modules.isEmpty())
        throw CertificateError("the QR code could not be made");
    // The side stays 132 whatever the module count: 33 rows give cells of 4, and other counts may
    // give fractions.
    const qreal cell = 132.0 / modules.size();
    const QPointF origin(page.centre() - 66, y + 12);
    QPainterPath path;
    for (qsizetype row = 0; row < modules.size(); ++row)
        for (qsizetype col = 0; col < modules[row].size(); ++col)
            if (modules[row][col])
                path.addRect(QRectF(origin.x() + col * cell, origin.y() + row * cell, cell, cell));
    path.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Simplifying merges touching squares into shared outlines, so antialiasing leaves no fine
    // light seams between dark modules.
    p.drawPath(path.simplified());
    page.centredLine(y + 12 + 132 + 6, c.qrCaption, captionFont, Qt::black);
    return boxH;
}

qreal drawPhraseBox(Page &page, qreal y, const QString &phrase, bool draw)
{
    QPainter &p = page.painter();
    const QFont f = font(Face::MonoBold, 16);
    p.setFont(f);
    const QRectF textArea(page.left() + 16, y + 12, page.width() - 32, pageHeight);
    // Measured before drawing because the filled box goes under the text and needs its height.
    // Wrapping anywhere lets a long phrase without spaces break inside the column.
    const QRectF used = p.boundingRect(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, phrase);
    const qreal h = used.height() + 24;
    if (draw) {
        p.setPen(QPen(gold, 0.8));
        p.setBrush(soft);
        p.drawRect(QRectF(page.left(), y, page.width(), h));
        p.setPen(ink);
        p.drawText(textArea, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, phrase);
    }
    return h;
}

// The link line: drawn through a text document so that the writer adds a
// link annotation over it.
qreal drawLink(Page &page, qreal y, const QString &text, const QString &url, bool draw)
{
    QPainter &p = page.painter();
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font(Face::Bold, 10));
    QTextCursor cursor(&doc);
    QTextCharFormat format;
    format.setFont(font(Face::Bold, 10));
    format.setForeground(gold);
    format.setAnchor(true);
    format.setAnchorHref(url);
    cursor.insertText(text, format);
    // The layout has to measure for the PDF device before the size is read. A text width of -1
    // turns wrapping off, so the size is that of the unbroken text.
    doc.documentLayout()->setPaintDevice(p.device());
    doc.setTextWidth(-1);
    const QSizeF size = doc.size();
    if (draw) {
        p.save();
        // The document draws from its own origin, so the painter is moved to the centred position
        // and restored afterwards.
        p.translate(page.centre() - size.width() / 2, y);
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.palette.setColor(QPalette::Text, gold);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
    }
    return size.height();
}

// The foot of the page; measured first (draw false), then drawn at the
// bottom margin.
qreal drawFoot(Page &page, qreal y, const Content &c, bool draw)
{
    // Both passes take the same steps and add the same gaps, so the measured height matches the
    // drawn one. A new part must add to y in both.
    const qreal top = y;
    if (draw)
        page.rule(y);
    // The 1 is the thickness of the rule, the 8 the gap under it.
    y += 1 + 8;
    y += page.centredBlock(y, c.explanation, font(Face::Roman, 10), ink, draw);
    y += 6;
    y += page.centredBlock(y, c.keepSafe, font(Face::Italic, 9), gold, draw);
    if (c.link) {
        y += 10;
        y += drawLink(page, y, c.link->first, c.link->second, draw);
    }
    return y - top;
}

} // namespace

QByteArray render(const Content &c)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        throw CertificateError("the document could not be started");
    {
        QPdfWriter writer(&buffer);
        // At 72 units per inch one unit is one point, so distances and font sizes share a scale.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                         QPageLayout::Point));
        writer.setCreator(QStringLiteral("Hearthbox"));
        writer.setTitle(c.title);
        // Declared after the writer so that it is destroyed first, also when an exception leaves
        // this block: a painter must end before its device goes.
        QPainter p;
        if (!p.begin(&writer))
            throw CertificateError("the document could not be started");
        p.setRenderHint(QPainter::Antialiasing);
        drawFrame(p, c);
        Page page(p);

        qreal y = margin + 6;
        drawSeal(page, y, c);
        y += 64 + 14;
        y += page.centredLine(y, c.title, font(Face::Bold, 22, 2), ink);
        y += 4;
        y += page.centredLine(y, c.subtitle, font(Face::Italic, c.subtitlePt), gold);
        y += 12;
        page.rule(y);
        y += 1 + 16;
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            y += drawInfoLine(page, y, c.lines[i].first, c.lines[i].second);
            // Three lines get gaps of 4, 4 and 18, the last one setting the list off from the QR
            // box. With no lines, nothing is added.
            y += i + 1 == c.lines.size() ? 18 : 4;
        }
        y += drawQrBox(page, y, c);
        y += 14;
        y += page.centredLine(y, c.typeKey, font(Face::Roman, 9), Qt::black);
        y += 4;
        y += page.centredLine(y, c.readable, font(Face::Mono, 11, 0.5), Qt::black);
        if (c.phrase) {
            y += 18;
            y += page.centredLine(y, c.phrase->first, font(Face::Bold, 11, 1.5), Qt::black);
            y += 6;
            y += drawPhraseBox(page, y, c.phrase->second, true);
        }
        // Measured from 0, since only the height matters in this pass.
        const qreal footHeight = drawFoot(page, 0, c, false);
        // The foot ends at the bottom margin unless the content reaches too low. If that margin
        // were at 800 and the foot 90 high, it would start at 710, but a y of 730 would push it
        // down to 730.
        drawFoot(page, qMax(y, pageHeight - margin - footHeight), c, true);
        // Ending the painter writes the rest of the PDF. It is called here because its result can
        // be checked, which the destructor would not allow.
        if (!p.end())
            throw CertificateError("the document could not be finished");
    }
    // Painter and writer are gone by now, so the buffer holds the complete document.
    buffer.close();
    if (bytes.isEmpty())
        throw CertificateError("the document is empty");
    return bytes;
}

// Missing, empty and undecodable bytes all give an empty result. In a Content, that makes
// drawSeal() use its text and drawFrame() leave out the watermark.
std::optional<QImage> picture(const std::optional<QByteArray> &bytes)
{
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return std::nullopt;
    return image;
}

QString dateText(const QDate &date, const QString &language)
{
    static const char *const fr[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                     "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};
    static const char *const es[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                     "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
    static const char *const en[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
    // The date must be valid, as its month picks the table entry: month 3 takes index 2.
    const int m = date.month() - 1;
    const QString day = QString::number(date.day());
    const QString year = QString::number(date.year());
    // The code must match exactly, so "fr-CA" gets the English form, as does any language other
    // than these two. Day 5 of month 3 reads "5 mars" in French, "5 de marzo" in Spanish and
    // "March 5" in English, each followed by the year.
    if (language == u"fr")
        return day + u' ' + QString::fromUtf8(fr[m]) + u' ' + year;
    if (language == u"es")
        return day + QStringLiteral(" de ") + QString::fromUtf8(es[m]) + QStringLiteral(" de ") + year;
    return QString::fromUtf8(en[m]) + u' ' + day + QStringLiteral(", ") + year;
}

} // namespace certificatepdf
