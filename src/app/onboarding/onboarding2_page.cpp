/*
 * Runs the three-slide introduction shown ahead of the login page. The page's state is m_index:
 * buttons, progress segments, keys and swipes end in goTo(), which changes it, and updateSlide()
 * then carries it to the picture, counter, text, progress bar and buttons. A rebuild makes those
 * widgets anew in buildForm() and the hero builders, and frameBuilt() fills them in without
 * motion. Moving on from the last slide, Skip and the account link go through finish(), which
 * replaces the page with Login2Page. Mouse and key input is watched through a filter on the whole
 * application, so eventFilter() has to sort out what belongs to this page.
 */
#include "app/onboarding/onboarding2_page.h"

#include "app/login/login2_page.h"
#include "app/login/signin_assets.h"
#include "guest/guest_ui/guest_ambient.h"
#include "guest/guest_ui/guest_assets.h"
#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_form_page.h"
#include "guest/guest_ui/guest_frame.h"
#include "guest/guest_ui/guest_labels.h"
#include "guest/guest_ui/guest_palette.h"
#include "guest/guest_ui/guest_primary_button.h"
#include "guest/guest_ui/guest_shell.h"
#include "guest/guest_ui/guest_style.h"
#include "guest/guest_ui/guest_text.h"
#include "providers/memory_data_provider.h"
#include "ui_base/motion.h"
#include "ui_base/paint_bands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

using guestcolor::withOpacity;

namespace {
// Milliseconds. The first five pass through Motion::animationDuration() before use, and a result
// of 0 makes animate() jump straight to the end; kFinishFadeMs goes to the page transition as it
// is.
constexpr int kImageFadeMs = 480;
constexpr int kTextMs = 360;
constexpr int kSegmentMs = 420;
constexpr int kSkipFadeMs = 200;
constexpr int kBackMs = 220;
constexpr int kFinishFadeMs = 1000;
// Pixels per second, compared with the horizontal speed over the last kSampleWindowMs of a drag.
constexpr qreal kSwipeSpeed = 250;
constexpr int kSampleWindowMs = 100;

struct Slide {
    const char *image;
    const char *titleKey;
    const char *descriptionKey;
    const char *icon;
};

// Holds label keys rather than texts, so t() looks up the wording in the current language each
// time a slide is built. Each title and description key needs a row in all the label lists below.
// The array's size is slideCount: a surplus row does not compile, while a lacking one would leave
// null pointers.
const Slide kSlides[Onboarding2Page::slideCount] = {
    {"assets/images/slide1a.png", "title1", "description1", "shield"},
    {"assets/images/slide2.png", "title2", "description2", "sparkle"},
    {"assets/images/slide3.png", "title3", "description3", "account_tree"},
};

QString twoDigits(int n)
{
    // Pads to at least two places with zeros: 3 gives "03", 12 stays "12".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Runs `step` from 0 to 1 over `ms` (at once when 0), owned by `owner`.
void animate(QObject *owner, int ms, QEasingCurve curve, std::function<void(qreal)> step)
{
    // With no duration the end state is applied before animate() returns, and no animation object
    // is made. Callers rely on this for their unanimated path, so `step` must be ready to run
    // inside the call.
    if (ms <= 0) {
        step(1.0);
        return;
    }
    // As a child of `owner` the animation dies with it, and when it ends by itself
    // DeleteWhenStopped frees it. The last value delivered is 1, which the steps below use as
    // their signal to clean up.
    auto *anim = new QVariantAnimation(owner);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(ms);
    anim->setEasingCurve(curve);
    QObject::connect(anim, &QVariantAnimation::valueChanged, owner, [step](const QVariant &v) { step(v.toReal()); });
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}
} // namespace

namespace onboarding_detail {

// The slide's picture: the new one fades in over the old one while it grows
// from 0.9 to 1 of its size.
class SlideImage : public QWidget
{
public:
    // Starts at rest: m_progress is 1 and m_previous is -1, so the first slide appears without a
    // fade.
    explicit SlideImage(int index, QWidget *parent = nullptr) : QWidget(parent), m_index(index)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(Onboarding2Page::t(QString::fromLatin1(kSlides[index].titleKey)));
    }
    int index() const { return m_index; }
    // setFixedSize() in the stage also sets the minimum size, so the hint follows the size given
    // there; the halo centres the picture by it.
    QSize sizeHint() const override { return minimumSize(); }
    void setSlide(int index, bool animated)
    {
        if (index == m_index)
            return;
        // The old index is kept for the cross-fade, and m_progress drops to 0 before the animation
        // starts, so a repaint in between still shows the old picture in full. Unanimated, the
        // step sets it to 1 at once.
        m_previous = m_index;
        m_index = index;
        setAccessibleName(Onboarding2Page::t(QString::fromLatin1(kSlides[index].titleKey)));
        m_progress = 0;
        QPointer<SlideImage> self(this);
        animate(this, animated ? Motion::animationDuration(kImageFadeMs) : 0, QEasingCurve::OutCubic, [self](qreal t) {
            if (!self)
                return;
            self->m_progress = t;
            self->update();
        });
    }

protected:
    void paintEvent(QPaintEvent *e) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Once the fade is over, or when there was no earlier slide, the old picture is an empty
        // one, which draw() skips.
        const Picture previous = m_progress < 1 && m_previous >= 0 ? picture(m_previous, 1.0) : Picture{};
        // Halfway through, at 0.5, the new picture has 0.95 of its size and both are drawn at half
        // opacity. At the end the scale is exactly 1.0, because picture() and makePicture() test
        // for equality with it.
        const Picture current = picture(m_index, m_progress >= 1 ? 1.0 : 0.9 + 0.1 * m_progress);
        // Rectangle by rectangle of the repainted region, each in bands of
        // rows: the halo under the picture repaints the corners of it where
        // its ring moves, through a clip of many rectangles, and a picture
        // this tall drawn through such a clip in one go would wake the raster
        // engine's thread pool on every frame.
        for (const QRect &r : e->region()) {
            // The clip is intersected with the one in force, so it has to be undone after each
            // rectangle; otherwise the next one would be cut down to its overlap with this one,
            // mostly nothing.
            p.save();
            p.setClipRect(r, Qt::IntersectClip);
            paintInBands(p, QRectF(r), [&](QPainter &band) {
                band.setOpacity(1 - m_progress);
                draw(band, previous);
                band.setOpacity(m_progress);
                draw(band, current);
            });
            p.restore();
        }
    }

private:
    // A picture as it is drawn: its pixmap, and where (at rest: on whole
    // pixels, copied rather than resampled).
    struct Picture {
        QPixmap pixmap;
        QRectF target;
        bool atRest = false;
    };

    // The picture at rest is kept: the halo repaints parts of it on every
    // frame of its motion.
    Picture picture(int index, qreal scale)
    {
        // Only a full-size picture is stored, and there is a single slot. During a fade it serves
        // the old slide, which stays at scale 1.0, while the growing one is made anew for each
        // paint; after the fade the new slide takes the slot.
        const bool keep = scale == 1.0;
        // A change of size or of device pixel ratio, such as a move to another screen, makes the
        // stored pixmap unfit and a new one is made.
        if (keep && m_kept.index == index && m_kept.size == size() && m_kept.dpr == devicePixelRatioF())
            return m_kept.picture;
        Picture out = makePicture(index, scale);
        if (keep)
            m_kept = {index, size(), devicePixelRatioF(), out};
        return out;
    }

    // Fits slide `index` into the widget and shrinks it by `scale` about the centre. An icon that
    // cannot be found gives an empty Picture, and nothing is drawn for it.
    Picture makePicture(int index, qreal scale) const
    {
        const QIcon icon = guestAssetIcon(QString::fromLatin1(kSlides[index].image));
        if (icon.isNull())
            return {};
        // As high as the widget, fitted inside with its proportions.
        const QSize natural = icon.actualSize(QSize(1000, 1000));
        // The widget's whole area is the fallback when the icon reports no usable size. Otherwise
        // the height leads: an 800 x 400 picture in a 200 x 200 widget has ratio 2 and would be
        // 400 x 200, which is too wide, so it becomes 200 x 100.
        QSizeF box(width(), height());
        if (natural.isValid() && natural.height() > 0) {
            const qreal ratio = qreal(natural.width()) / natural.height();
            box = QSizeF(height() * ratio, height());
            if (box.width() > width())
                box = QSizeF(width(), width() / ratio);
        }
        box *= scale;
        Picture out;
        out.pixmap = icon.pixmap(box.toSize(), devicePixelRatioF());
        out.atRest = scale == 1.0;
        if (out.atRest) {
            // Centred by the size the pixmap really has, which can differ from the rounded box, so
            // that it can be copied without stretching. The corner is rounded to whole pixels for
            // the same reason.
            const QSizeF size = out.pixmap.deviceIndependentSize();
            out.target = QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2).toPoint(), size);
        } else {
            // The fractional rectangle is kept while the picture grows; rounding it would make the
            // edges jump from pixel to pixel.
            out.target = QRectF(QPointF((width() - box.width()) / 2, (height() - box.height()) / 2), box);
        }
        return out;
    }

    static void draw(QPainter &p, const Picture &picture)
    {
        if (picture.pixmap.isNull())
            return;
        if (picture.atRest) {
            // Smoothing is of no use to a plain copy. It is switched on again afterwards because
            // the same painter goes on to draw the other picture and the next bands.
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawPixmap(picture.target.topLeft().toPoint(), picture.pixmap);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            return;
        }
        p.drawPixmap(picture.target, picture.pixmap, QRectF(picture.pixmap.rect()));
    }

    struct Kept {
        int index = -1;
        QSize size;
        qreal dpr = 0;
        Picture picture;
    };
    Kept m_kept;
    int m_index;
    int m_previous = -1;
    qreal m_progress = 1;
};

// The illustration area: a halo in the accent colour around the slide's
// picture, as large as `sideFor` allows, centred.
class SlideStage : public QWidget
{
public:
    // `sideFor` turns the stage's size into the side of the square halo; the wide and the compact
    // layout differ only in the function they pass.
    SlideStage(Onboarding2Page *page, std::function<int(const QSize &)> sideFor, QWidget *parent = nullptr)
        : QWidget(parent), m_sideFor(std::move(sideFor))
    {
        setObjectName(QStringLiteral("slideStage"));
        // Starts on the page's current slide, so a stage built later, after a resize for instance,
        // does not fade in from the first one.
        m_image = new SlideImage(page->current());
        m_image->setObjectName(QStringLiteral("slideImage"));
        m_halo = new GuestHalo(page->ambient(), guestPalette().accent, 10, m_image, this);
        // Enters itself in the page's list, through which updateSlide() reaches the picture.
        page->m_stages.append(this);
    }
    SlideImage *image() const { return m_image; }
    int side() const { return m_side; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // A negative side is raised to 0. With a side of 300 the picture gets qRound(186), so 186
        // pixels, and the halo is centred in the stage.
        m_side = qMax(0, m_sideFor(size()));
        // The picture first: the halo centres it by its size hint.
        const int imageSide = qRound(0.62 * m_side);
        m_image->setFixedSize(imageSide, imageSide);
        m_halo->setHaloSize(m_side);
        m_halo->setGeometry((width() - m_side) / 2, (height() - m_side) / 2, m_side, m_side);
    }

private:
    std::function<int(const QSize &)> m_sideFor;
    GuestHalo *m_halo;
    SlideImage *m_image;
    int m_side = 0;
};

// "01  /  03": the current number in the accent colour, the count after it.
class SlideCounter : public QWidget
{
public:
    SlideCounter(const GuestPalette &palette, QWidget *parent = nullptr) : QWidget(parent), m_palette(palette)
    {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Leaves the size hint alone: the text has the same number of characters for each slide, and
    // the hint has a few pixels to spare.
    void setIndex(int index)
    {
        m_index = index;
        setAccessibleName(text());
        update();
    }
    QString text() const { return twoDigits(m_index + 1) + QStringLiteral("  /  ") + twoDigits(Onboarding2Page::slideCount); }
    QSize sizeHint() const override
    {
        // Must be the font paintEvent() uses, or the text could be cut off in a widget whose size
        // policy is fixed.
        const QFontMetricsF fm(guestFont(14, 700, 1.2));
        return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 4, int(std::ceil(fm.height())) + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(guestFont(14, 700, 1.2));
        const QString head = twoDigits(m_index + 1);
        p.setPen(m_palette.accent);
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, head);
        // The rest of the text begins where the number ends, so the two colours read as one line,
        // the same one text() returns for the screen reader.
        const qreal x = p.fontMetrics().horizontalAdvance(head);
        p.setPen(m_palette.textSoft);
        p.drawText(QRectF(rect()).adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("  /  ") + twoDigits(Onboarding2Page::slideCount));
    }

private:
    GuestPalette m_palette;
    int m_index = 0;
};

// One progress segment: filled while its slide is the current one or an
// earlier one; a tap shows its slide.
class SlideSegment : public QAbstractButton
{
public:
    // `filled` sets the starting state directly, so a rebuilt bar does not run its filling
    // animation again.
    SlideSegment(const GuestPalette &palette, int index, bool filled, QWidget *parent)
        : QAbstractButton(parent), m_palette(palette), m_fill(filled ? 1 : 0)
    {
        setAccessibleName(QString::number(index + 1) + QStringLiteral(" / ") +
                          QString::number(Onboarding2Page::slideCount));
        setObjectName(QStringLiteral("segment%1").arg(index));
        setCursor(Qt::PointingHandCursor);
        // A tap leaves the focus where it is, so Enter goes on working for the page when the page
        // holds it.
        setFocusPolicy(Qt::NoFocus);
        // The bar drawn is only 6 pixels high; the 22 pixels give the finger or pointer more to
        // hit.
        setFixedHeight(22);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    bool isFilled() const { return m_target > 0.5; }
    qreal fill() const { return m_fill; }
    void setFilled(bool filled, bool animated)
    {
        const qreal target = filled ? 1 : 0;
        // Compared with the target and not with the drawn fill, so asking again for the same state
        // while the bar is still moving starts no second animation.
        if (target == m_target)
            return;
        m_target = target;
        const qreal from = m_fill;
        QPointer<SlideSegment> self(this);
        animate(this, animated ? Motion::animationDuration(kSegmentMs) : 0, QEasingCurve::OutCubic, [self, from, target](qreal t) {
            if (!self)
                return;
            // Runs from the fill found at the call to the target: from 1 to 0, a step of 0.25
            // leaves 0.75 of the bar.
            self->m_fill = from + (target - from) * t;
            self->update();
        });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Centred in the height: (22 - 6) / 2 puts its top at 8.
        const QRectF bar(0, (height() - 6) / 2.0, width(), 6);
        p.setPen(Qt::NoPen);
        p.setBrush(m_palette.line);
        p.drawRoundedRect(bar, 3, 3);
        if (m_fill > 0) {
            p.setBrush(m_palette.accent);
            p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * m_fill, bar.height()), 3, 3);
        }
    }

private:
    GuestPalette m_palette;
    qreal m_fill;
    // Initialised from m_fill, so it has to stay declared after it: members are initialised in the
    // order of their declaration.
    qreal m_target = m_fill;
};

// The row of equally wide segments. It holds no index of its own; a tap reports the segment's
// number through `onTap`, and the bar changes when the page calls setCurrent() in return.
class SlideProgress : public QWidget
{
public:
    SlideProgress(const GuestPalette &palette, int current, std::function<void(int)> onTap, QWidget *parent = nullptr)
        : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (int i = 0; i < Onboarding2Page::slideCount; ++i) {
            auto *segment = new SlideSegment(palette, i, i <= current, this);
            QObject::connect(segment, &QAbstractButton::clicked, this, [onTap, i] { guestInvoke([&] { onTap(i); }); });
            m_segments.append(segment);
            row->addWidget(segment, 1);
        }
    }
    void setCurrent(int current, bool animated)
    {
        // Goes through all segments, since a jump can change several: from slide 0 to slide 2,
        // segments 1 and 2 fill together. Those already in the wanted state return at once.
        for (int i = 0; i < m_segments.size(); ++i)
            m_segments[i]->setFilled(i <= current, animated);
    }
    const QList<SlideSegment *> &segments() const { return m_segments; }

private:
    QList<SlideSegment *> m_segments;
};

} // namespace onboarding_detail

using namespace onboarding_detail;

// ---- labels -------------------------------------------------------------------------

const QList<LabelModel> &onboardingLabelsEN()
{
    // Built at the first call and kept for the life of the program, which lets t() hold a pointer
    // to it. The French and Spanish lists work the same way and have to carry the same keys.
    static const QList<LabelModel> rows = labelRows({
        {"next", "Next"},
        {"start", "Get started"},
        {"skip", "Skip"},
        {"have_account", "I already have an account"},
        {"title1", "Secure What Matters Most"},
        {"description1",
         "All your important documents: birth certificates, wills, passports, medical records and more, encrypted and "
         "shared only with your family.\nYour most sensitive data can also be end-to-end encrypted with your personal "
         "key: only you can read it, not even us, not even the AI."},
        {"title2", "Your Personal Private AI"},
        {"description2",
         "A truly private AI that only sees your family's documents.\nNo internet access, no external data. Your "
         "documents are never used to train an AI model and are never sold or shared.\nAsk it anything about any "
         "document: summaries, explanations, searches, comparisons… it answers in seconds."},
        {"title3", "Your Family Inheritance, Secured Forever"},
        {"description3",
         "Your documents and family knowledge, protected and instantly accessible. No more digging, no more "
         "confusion. Your private AI makes inheritance simple, powerful… and truly yours."},
    });
    return rows;
}

const QList<LabelModel> &onboardingLabelsFR()
{
    static const QList<LabelModel> rows = labelRows({
        {"next", "Suivant"},
        {"start", "Commencer"},
        {"skip", "Passer"},
        {"have_account", "J'ai déjà un compte"},
        {"title1", "Protégez l'essentiel"},
        {"description1",
         "Tous vos documents importants\u00A0: actes de naissance, testaments, passeports, dossiers médicaux et plus "
         "encore, chiffrés et partagés uniquement avec votre famille.\nVos données les plus sensibles peuvent aussi "
         "être chiffrées de bout en bout avec votre clé personnelle\u00A0: vous seul pouvez les lire, ni nous, ni même "
         "l'IA."},
        {"title2", "Votre IA personnelle et privée"},
        {"description2",
         "Une IA vraiment privée qui ne voit que les documents de votre famille.\nAucun accès à Internet, aucune "
         "donnée extérieure. Vos documents ne servent jamais à entraîner un modèle d'IA et ne sont jamais vendus ni "
         "partagés.\nPosez-lui n'importe quelle question sur n'importe quel document\u00A0: résumés, explications, "
         "recherches, comparaisons… elle répond en quelques secondes."},
        {"title3", "L'héritage de votre famille, protégé pour toujours"},
        {"description3",
         "Vos documents et le savoir de votre famille, protégés et accessibles en un instant. Fini les recherches "
         "interminables, fini la confusion. Votre IA privée rend la transmission simple, puissante… et vraiment à "
         "vous."},
    });
    return rows;
}

const QList<LabelModel> &onboardingLabelsES()
{
    static const QList<LabelModel> rows = labelRows({
        {"next", "Siguiente"},
        {"start", "Empezar"},
        {"skip", "Omitir"},
        {"have_account", "Ya tengo una cuenta"},
        {"title1", "Protege lo que más importa"},
        {"description1",
         "Todos tus documentos importantes: actas de nacimiento, testamentos, pasaportes, historiales médicos y mucho "
         "más, cifrados y compartidos solo con tu familia.\nTus datos más sensibles también pueden cifrarse de extremo "
         "a extremo con tu clave personal: solo tú puedes leerlos, ni nosotros, ni siquiera la IA."},
        {"title2", "Tu IA personal y privada"},
        {"description2",
         "Una IA realmente privada que solo ve los documentos de tu familia.\nSin acceso a Internet, sin datos "
         "externos. Tus documentos nunca se usan para entrenar un modelo de IA y nunca se venden ni se comparten.\n"
         "Pregúntale lo que quieras sobre cualquier documento: resúmenes, explicaciones, búsquedas, comparaciones… "
         "responde en segundos."},
        {"title3", "La herencia de tu familia, protegida para siempre"},
        {"description3",
         "Tus documentos y el conocimiento de tu familia, protegidos y accesibles al instante. Se acabó buscar sin "
         "fin, se acabó la confusión. Tu IA privada hace que la herencia sea sencilla, potente… y realmente tuya."},
    });
    return rows;
}

// Reads the language on every call and searches that language's list row by row. A language
// without a list here, or a key that its list lacks, falls through to guestT(). It needs no page
// object, so SlideImage can call it too.
QString Onboarding2Page::t(const QString &key)
{
    const QString &language = MemoryDataProvider::instance().language();
    const QList<LabelModel> *rows = nullptr;
    if (language == QLatin1String("en"))
        rows = &onboardingLabelsEN();
    else if (language == QLatin1String("fr"))
        rows = &onboardingLabelsFR();
    else if (language == QLatin1String("es"))
        rows = &onboardingLabelsES();
    if (rows)
        for (const LabelModel &row : *rows)
            if (row.code == key)
                return row.value;
    return guestT(key);
}

// ---- the screen ---------------------------------------------------------------------

Onboarding2Page::Onboarding2Page(QWidget *parent) : GuestFormPage(QStringLiteral("Onboarding2Page"), QString(), parent)
{
    // Comes before rebuild(), which creates the stages: their slide pictures are looked up in
    // these resources.
    initSigninAssets();
    setFocusPolicy(Qt::StrongFocus);
    // The overrides below take effect only once construction has reached this class, so the frame
    // is built from here.
    rebuild();
    // Swipes are followed anywhere on the screen, over its controls too.
    qApp->installEventFilter(this);
}

Onboarding2Page::~Onboarding2Page()
{
    // Stops the filter before the base classes take the child widgets down, so events sent
    // meanwhile do not come here.
    qApp->removeEventFilter(this);
}

int Onboarding2Page::compactBandHeight() const
{
    // The band follows the window's height: 0.42 of it, at most 330 (302 at
    // 720 px); in a short window the sheet below scrolls.
    return qRound(std::min(0.42 * height(), 330.0));
}

QWidget *Onboarding2Page::buildHero(const QSize &)
{
    // A stage of 600 x 500 gives the smallest of 600, 430 and 460, so a halo of 430.
    return new SlideStage(this, [](const QSize &s) { return int(std::min({qreal(s.width()), 0.86 * s.height(), 460.0})); });
}

QWidget *Onboarding2Page::buildCompactHero()
{
    // Takes the whole height of the band but at most 300: a band of 390 x 302 gives 300.
    return new SlideStage(this, [](const QSize &s) { return std::min(s.height(), std::min(s.width(), 300)); });
}

void Onboarding2Page::shellOptions(GuestShellOptions &options)
{
    // The height buildForm() stored, not a fresh one, so that the band shown and the value
    // frameOutdated() compares with are the same.
    options.compactHeroHeight = m_bandHeight;
}

void Onboarding2Page::frameBuilt()
{
    // buildForm() leaves the slide's text, the counter's number and the main button's label unset;
    // this call supplies them for the current slide, without motion since nothing is being changed
    // for the member.
    updateSlide(false);
}

// True only below the wide layout's width and when the height gives another band than the one
// built. Above the cap, from a height of about 786 on, the band stays at 330 and growing the
// window further calls for no rebuild.
bool Onboarding2Page::frameOutdated() const
{
    // The compact band follows the window's height.
    return compactBandHeight() != m_bandHeight && width() < GuestShell::wideFrom;
}

QWidget *Onboarding2Page::buildForm()
{
    // The slide pictures of the old frame go with it.
    m_stages.clear();
    // Recorded at each build, which makes frameOutdated() false again until the height changes the
    // band.
    m_bandHeight = compactBandHeight();
    const GuestPalette pal = guestPalette();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("onboardingBody"));
    m_body = body;
    QVBoxLayout *col = guestFormColumn(body);

    // 1. Counter and Skip.
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    auto *counter = new SlideCounter(pal);
    counter->setObjectName(QStringLiteral("counter"));
    m_counter = counter;
    top->addWidget(counter, 0, Qt::AlignVCenter);
    top->addStretch(1);
    // The index is checked on the click as well, because the button can still be seen while it
    // fades out on the last slide.
    auto *skip = new GuestLinkButton(pal, t(QStringLiteral("skip")), [this] {
        if (m_index < slideCount - 1)
            finish(false);
    }, {}, true, true);
    skip->setObjectName(QStringLiteral("skip"));
    // Stays on the button for its whole life: updateSlide() casts the button's graphics effect to
    // this type without a check, so it must not be removed or replaced by another kind.
    auto *skipFade = new QGraphicsOpacityEffect(skip);
    skipFade->setOpacity(m_index < slideCount - 1 ? 1 : 0);
    skip->setGraphicsEffect(skipFade);
    // Gone from the keyboard and the screen reader on the last slide; its
    // place stays so the counter does not move.
    QSizePolicy keepPlace = skip->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    skip->setSizePolicy(keepPlace);
    skip->setVisible(m_index < slideCount - 1);
    m_skip = skip;
    top->addWidget(skip, 0, Qt::AlignVCenter);
    col->addLayout(top);
    col->addSpacing(28);

    // 2. The slide's text.
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("slideTextHolder"));
    auto *holderCol = new QVBoxLayout(holder);
    holderCol->setContentsMargins(0, 0, 0, 0);
    m_textHolder = holder;
    m_textLayout = holderCol;
    // The old text went with the old frame; cleared here so that updateSlide() does not try to
    // take it out of the new layout.
    m_slideText = nullptr;
    col->addWidget(holder);
    col->addSpacing(30);

    // 3. Progress.
    auto *progress = new SlideProgress(pal, m_index, [this](int i) { goTo(i); });
    progress->setObjectName(QStringLiteral("progress"));
    m_progress = progress;
    col->addWidget(progress);
    col->addSpacing(26);

    // 4. Back and next.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *backHolder = new QWidget;
    backHolder->setObjectName(QStringLiteral("backHolder"));
    auto *backRow = new QHBoxLayout(backHolder);
    // The gap to the main button lies inside the holder, so it disappears with it when the width
    // is 0 and the main button takes the full row.
    backRow->setContentsMargins(0, 0, 12, 0);
    auto *back = new GuestIconSquareButton(pal, guestIcon(QStringLiteral("arrow_back")), [this] { previous(); },
                                           guestT(QStringLiteral("back")));
    back->setObjectName(QStringLiteral("back"));
    backRow->addWidget(back);
    // The same 66 and 0 as in updateSlide(). If they differed, the first update after a build
    // would find the width changed.
    backHolder->setMaximumWidth(m_index > 0 ? 66 : 0);
    // Out of the focus chain while it has no width.
    backHolder->setVisible(m_index > 0);
    m_backHolder = backHolder;
    m_back = back;
    row->addWidget(backHolder);
    // Label and icon depend on the slide and are set in updateSlide().
    auto *primary = new GuestPrimaryButton(pal, QString(), [this] { next(); });
    primary->setObjectName(QStringLiteral("next"));
    m_primary = primary;
    row->addWidget(primary, 1);
    col->addLayout(row);
    col->addSpacing(16);

    // 5. Sign-in for members.
    auto *have = new GuestLinkButton(pal, t(QStringLiteral("have_account")), [this] { finish(true); });
    have->setObjectName(QStringLiteral("haveAccount"));
    col->addWidget(have, 0, Qt::AlignHCenter);
    return body;
}

// Makes a new widget for the slide at m_index, without a parent; updateSlide() adds it to the
// holder's layout, which gives it one.
QWidget *Onboarding2Page::buildSlideText()
{
    const GuestPalette pal = guestPalette();
    const Slide &slide = kSlides[m_index];
    auto *text = new QWidget;
    text->setObjectName(QStringLiteral("slideText"));
    QVBoxLayout *col = guestFormColumn(text);
    col->addWidget(new GuestIconBadge(pal, signinIcon(QString::fromLatin1(slide.icon))), 0, Qt::AlignLeft);
    col->addSpacing(20);
    auto *title = new GuestText(t(QString::fromLatin1(slide.titleKey)), guestFont(30, 800, -0.6), pal.text, 1.15);
    title->setObjectName(QStringLiteral("slideTitle"));
    col->addWidget(title);
    col->addSpacing(14);
    auto *description =
        new GuestText(t(QString::fromLatin1(slide.descriptionKey)), guestFont(15.5, 400), pal.textMuted, 1.55);
    description->setObjectName(QStringLiteral("slideDescription"));
    col->addWidget(description);
    return text;
}

// Brings all widgets into line with m_index, which must be set beforehand. Each part is animated
// from the state it is in now. The parameter hides the helper of the same name, hence the calls to
// ::animate.
void Onboarding2Page::updateSlide(bool animate)
{
    const bool last = m_index == slideCount - 1;
    // The pictures.
    for (const QPointer<SlideStage> &stage : m_stages)
        if (stage)
            stage->image()->setSlide(m_index, animate);
    if (m_counter)
        m_counter->setIndex(m_index);

    // Skip fades out on the last slide.
    if (m_skip) {
        auto *fade = static_cast<QGraphicsOpacityEffect *>(m_skip->graphicsEffect());
        const qreal from = fade->opacity();
        const qreal to = last ? 0 : 1;
        // Shown before the fade starts, as a hidden button would stay unseen however high its
        // opacity. Hiding works the other way round and waits for the end of the fade.
        if (!last)
            m_skip->setVisible(true);
        if (from != to) {
            // The step can run long after this call, so it checks that the effect and the page
            // still exist.
            QPointer<QGraphicsOpacityEffect> effect(fade);
            QPointer<Onboarding2Page> self(this);
            ::animate(fade, animate ? Motion::animationDuration(kSkipFadeMs) : 0, QEasingCurve::Linear, [effect, self, from, to](qreal t) {
                if (effect)
                    effect->setOpacity(from + (to - from) * t);
                // Unless the member went back meanwhile.
                if (t >= 1 && to == 0 && self && self->m_skip && self->m_index == slideCount - 1)
                    self->m_skip->setVisible(false);
            });
        } else if (last) {
            // Reached after a build on the last slide: the opacity is already 0, so there is no
            // fade whose end would hide the button.
            m_skip->setVisible(false);
        }
    }

    // The text: the new one fades in while sliding from the right.
    if (m_textLayout) {
        if (m_slideText) {
            // deleteLater() acts only once control is back in the event loop. Hiding the old text
            // and taking it out of the layout keeps it from standing beside the new one until
            // then.
            m_slideText->hide();
            m_textLayout->removeWidget(m_slideText);
            m_slideText->deleteLater();
        }
        QWidget *text = buildSlideText();
        m_slideText = text;
        m_textLayout->addWidget(text);
        text->show();
        const int ms = animate ? Motion::animationDuration(kTextMs) : 0;
        if (ms > 0) {
            // The effect is made only for a real animation; without one the text is drawn directly
            // from the start.
            auto *fade = new QGraphicsOpacityEffect(text);
            fade->setOpacity(0);
            text->setGraphicsEffect(fade);
            QPointer<QWidget> target(text);
            QPointer<QVBoxLayout> lay(m_textLayout);
            ::animate(text, ms, QEasingCurve::OutCubic, [target, lay, fade](qreal t) {
                if (!target || !lay)
                    return;
                fade->setOpacity(t);
                // The left margin shrinks from 28 to 0, being 14 at half way, and so the text
                // slides in from the right.
                lay->setContentsMargins(qRound((1 - t) * 28), 0, 0, 0);
                // Taking the effect off also deletes it, so `fade` must not be used after this; t
                // is 1 only at the last step.
                if (t >= 1)
                    target->setGraphicsEffect(nullptr);
            });
        } else {
            // The margin belongs to the holder and outlasts the text, so one left by an earlier
            // slide-in is cleared here.
            m_textLayout->setContentsMargins(0, 0, 0, 0);
        }
    }

    if (m_progress)
        m_progress->setCurrent(m_index, animate);

    // The back button grows in from the second slide on.
    if (m_backHolder) {
        const int from = m_backHolder->maximumWidth();
        const int to = m_index > 0 ? 66 : 0;
        // Visible before it widens. On the way back to the first slide it is hidden only when the
        // width has reached 0, and only if the member is still on that slide then.
        if (to > 0)
            m_backHolder->setVisible(true);
        if (from != to) {
            QPointer<QWidget> holder(m_backHolder);
            QPointer<Onboarding2Page> self(this);
            ::animate(m_backHolder, animate ? Motion::animationDuration(kBackMs) : 0, QEasingCurve::OutCubic,
                      [holder, self, from, to](qreal t) {
                          if (!holder)
                              return;
                          // With 66 as the goal, half way gives 33; starting from the current
                          // maximum width, it carries on from wherever the button stands.
                          holder->setMaximumWidth(qRound(from + (to - from) * t));
                          if (t >= 1 && to == 0 && self && self->m_index == 0)
                              holder->setVisible(false);
                      });
        } else if (to == 0) {
            m_backHolder->setVisible(false);
        }
    }

    if (m_primary) {
        m_primary->setLabel(last ? t(QStringLiteral("start")) : t(QStringLiteral("next")));
        m_primary->setButtonIcon(guestIcon(last ? QStringLiteral("check") : QStringLiteral("arrow_forward")));
    }
}

void Onboarding2Page::next()
{
    // On the last slide next means leaving the introduction, whether it comes from the button, a
    // key or a swipe.
    if (m_index >= slideCount - 1)
        finish(false);
    else
        goTo(m_index + 1);
}

// On the first slide this asks for -1, which goTo() turns down, so nothing happens.
void Onboarding2Page::previous()
{
    goTo(m_index - 1);
}

void Onboarding2Page::goTo(int index)
{
    // Callers may pass any index: one out of range is ignored, and the current one too, which
    // spares the text a needless new fade.
    if (index < 0 || index >= slideCount || index == m_index)
        return;
    m_index = index;
    updateSlide(true);
}

void Onboarding2Page::finish(bool signIn)
{
    // Without a navigator around the page nothing is created and the page stays.
    if (Navigator *nav = Navigator::of(this))
        nav->replaceAll(new Login2Page(signIn), Transition::fade(kFinishFadeMs));
}

// Takes pixels per second, negative to the left. Moving left by 60 pixels in 100 ms is -600 and
// goes on; at exactly 250 either way, or below, the slide stays.
void Onboarding2Page::horizontalDragEnded(qreal velocity)
{
    if (velocity < -kSwipeSpeed)
        next();
    else if (velocity > kSwipeSpeed)
        previous();
}

void Onboarding2Page::keyPressEvent(QKeyEvent *e)
{
    // The keypad flag is dropped so that the keypad's Enter and arrows count as plain keys.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Right:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            next();
            return;
        case Qt::Key_Left:
            previous();
            return;
        default:
            break;
        }
    }
    GuestFormPage::keyPressEvent(e);
}

void Onboarding2Page::showEvent(QShowEvent *e)
{
    GuestFormPage::showEvent(e);
    // Takes the focus at the first showing only; later ones leave it where it was.
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        setFocus(Qt::OtherFocusReason);
    }
}

// Sees the events of every object in the application. True swallows an event, which happens only
// for the keys used here; the rest goes on to its receiver.
bool Onboarding2Page::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress) {
        // The arrows move through the slides wherever the focus is on the
        // screen (a focused button would otherwise move the focus); Enter
        // too while the screen itself holds the focus.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || (widget != this && !isAncestorOf(widget)) || !isVisible())
            return false;
        auto *ke = static_cast<QKeyEvent *>(event);
        // Combinations such as Ctrl+Right are left to the widget that has the focus.
        if ((ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        const int key = ke->key();
        if (key == Qt::Key_Right || ((key == Qt::Key_Return || key == Qt::Key_Enter) && widget == this)) {
            next();
            // Swallowed, or the key would also reach keyPressEvent() and move on a second time.
            return true;
        }
        if (key == Qt::Key_Left) {
            previous();
            return true;
        }
        return false;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return GuestFormPage::eventFilter(watched, event);
    // Input also passes the filter on its way to the window object, which is no QWidget; the cast
    // drops that round and those of other pages' widgets fail the ancestor test.
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)) || !isVisible())
        return false;
    auto *me = static_cast<QMouseEvent *>(event);
    // A mouse event travels up the parents when a widget ignores it: take it once.
    if (event == m_lastEvent && qint64(me->timestamp()) == m_lastEventStamp && type == m_lastEventType)
        return false;
    // The address alone would not tell events apart, since a later one can be placed where an
    // earlier one was. The pointer is for comparing only: the event is gone by the next call.
    m_lastEvent = event;
    m_lastEventStamp = qint64(me->timestamp());
    m_lastEventType = type;
    // Global, because successive events may be addressed to different widgets, each with its own
    // coordinates.
    const QPointF pos = me->globalPosition();
    const qint64 ms = qint64(me->timestamp());
    if (type == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        m_pressed = true;
        m_dragging = false;
        m_pressPos = pos;
        m_samples = {{ms, pos}};
    } else if (type == QEvent::MouseMove && m_pressed && (me->buttons() & Qt::LeftButton)) {
        m_samples.append({ms, pos});
        // Keeps the last 100 ms but never fewer than two points. With samples at 0, 40, 90 and 150
        // ms, the first two are dropped and 90 and 150 remain.
        while (m_samples.size() > 2 && ms - m_samples.first().ms > kSampleWindowMs)
            m_samples.removeFirst();
        const QPointF d = pos - m_pressPos;
        // A drag needs the platform's start distance and more sideways than vertical movement:
        // with a distance of 10, (12, -5) counts and (12, 15) does not. Once recognised, it stays
        // a drag until the release.
        if (!m_dragging && qAbs(d.x()) >= QApplication::startDragDistance() && qAbs(d.x()) > qAbs(d.y()))
            m_dragging = true;
    } else if (type == QEvent::MouseButtonRelease && m_pressed && me->button() == Qt::LeftButton) {
        m_pressed = false;
        // Without a drag this was a plain click, which concerns the widget alone.
        if (!m_dragging)
            return false;
        m_dragging = false;
        // The release counts as a sample, so a pause before letting go slows the swipe: after
        // moves at 0 and 20 ms and a release at 500 ms, only the points at 20 and 500 are left and
        // the speed is close to zero.
        m_samples.append({ms, pos});
        while (m_samples.size() > 2 && ms - m_samples.first().ms > kSampleWindowMs)
            m_samples.removeFirst();
        qreal velocity = 0;
        const qint64 dt = m_samples.last().ms - m_samples.first().ms;
        // Equal timestamps leave the speed at 0, so no slide changes. Otherwise pixels per
        // millisecond become pixels per second: from x 300 to 240 in 80 ms is -750.
        if (dt > 0)
            velocity = (m_samples.last().pos.x() - m_samples.first().pos.x()) * 1000.0 / qreal(dt);
        m_samples.clear();
        QPointer<Onboarding2Page> self(this);
        // After the release has reached its widget.
        QTimer::singleShot(0, this, [self, velocity] {
            if (self)
                self->horizontalDragEnded(velocity);
        });
    }
    // Mouse events are only watched, so the controls under the pointer receive theirs as usual.
    return false;
}
