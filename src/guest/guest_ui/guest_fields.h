#pragma once

#include <QIcon>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "guest/guest_ui/guest_controls.h"
#include "guest/guest_ui/guest_palette.h"

class GuestBoxShadowEffect;
class GuestText;
class QTimer;
class QVariantAnimation;

// An input filter: given the text before an edit and the text the edit
// would make, gives the text to keep. Filters run in order on every edit.
using GuestInputFilter = std::function<QString(const QString &oldText, const QString &newText)>;
// Drops every character that is not a digit 0 to 9.
GuestInputFilter guestDigitsOnly();
// Keeps at most `max` characters: an edit that would go past them is cut to
// them (a character of two UTF-16 units whole or not at all), unless the
// text was already full, in which case the edit is refused.
GuestInputFilter guestLengthLimit(int max);
// Runs `filters` on every edit of `edit` (typed, pasted or set), in order.
void guestInstallFilters(QLineEdit *edit, QList<GuestInputFilter> filters);

// The keyboard a text input asks the system for (a hint to input methods).
enum class GuestKeyboard { text, multiline, number, phone, emailAddress, url, visiblePassword, name };
// What the action key (Enter) does: `newline` breaks the line, the others
// submit the field (`next` then moves the focus on); `platformDefault`
// submits a single-line field.
enum class GuestInputAction { platformDefault, done, go, next, search, send, newline };
enum class GuestCapitalization { none, words, sentences, characters };

// A round icon button without fill: a hover overlay and ink inside the
// circle. `tint` false draws the icon in its own colours, cropped to a
// circle (the flag of the language menu).
class GuestIconButton : public GuestTappable
{
    Q_OBJECT
public:
    GuestIconButton(const GuestPalette &palette, const QIcon &icon, qreal iconPx, const QColor &color, int side,
                    const QString &tooltip, std::function<void()> onTap, QWidget *parent = nullptr);
    void setIconColor(const QColor &color);
    void setTinted(bool tint);
    void setButtonIcon(const QIcon &icon);
    void setTooltipText(const QString &tooltip);
    QColor iconColor() const { return m_color; }
    qreal iconPx() const { return m_iconPx; }
    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    QPainterPath shape() const override;
    void paintEvent(QPaintEvent *) override;

private:
    qreal m_iconPx;
    QColor m_color;
    int m_side;
    bool m_tint = true;
};

// The message line under a field's box: the error (an error-outline icon
// and the text, in the error colour), else the supporting text, else
// nothing. Its height follows a change over 180 ms, anchored at the top.
class GuestMessageLine : public QWidget
{
    Q_OBJECT
public:
    explicit GuestMessageLine(const GuestPalette &palette, QWidget *parent = nullptr);
    void setGuestPalette(const GuestPalette &palette);
    void setMessage(const std::optional<QString> &errorText, const std::optional<QString> &supportText);

    bool showsError() const { return m_error.has_value(); }
    QString shownText() const;
    QColor textColor() const;
    // The height the line is heading to at its current width.
    int targetHeight() const { return targetHeightFor(width()); }
    bool isAnimating() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void placeText();
    int targetHeightFor(int width) const;
    qreal textWidthFor(int width) const;

    GuestPalette m_palette;
    std::optional<QString> m_error;
    std::optional<QString> m_support;
    GuestText *m_text; // laid out here, painted by the line
    GuestText *m_alert; // the error, an alert: in place of m_text while one shows
    qreal m_fromHeight = 0;
    qreal m_progress = 1;
    QVariantAnimation *m_anim;
};

struct GuestFieldOptions {
    // At the right end of the label row.
    QWidget *labelTrailing = nullptr;
    // Inside the box at the left.
    QIcon icon;
    // Placeholder while the box is empty.
    QString hint;
    // Present (even empty): the error state, the text under the box.
    std::optional<QString> errorText;
    // Under the box when there is no error.
    std::optional<QString> supportText;
    bool obscure = false;
    bool sensitive = false;
    bool monospace = false;
    // Any value but 1 makes the field multi-line.
    int maxLines = 1;
    std::optional<int> minLines;
    QList<GuestInputFilter> inputFormatters;
    std::optional<GuestKeyboard> keyboardType;
    std::optional<GuestInputAction> textInputAction;
    GuestCapitalization textCapitalization = GuestCapitalization::none;
    QStringList autofillHints;
    // Every edit made by the member (typed, pasted, dropped, undone, or
    // inserted or set by a screen reader), with the text the field shows
    // after it: an edit the filters cut is heard once, cut. Not the
    // screen's own setText.
    std::function<void(const QString &)> onChanged;
    // The action key.
    std::function<void(const QString &)> onSubmitted;
    // Inside the box, right of the text.
    QWidget *trailing = nullptr;
};

class GuestFieldBox;

// A labelled text box: label row, box (surface fill, radius 14, a border and
// a focus ring in the state colour) and message line. The field owns its
// text input; callers read and set the text through it.
class GuestField : public QWidget
{
    Q_OBJECT
public:
    GuestField(const GuestPalette &palette, const QString &label, GuestFieldOptions options = {},
               QWidget *parent = nullptr);

    QString text() const;
    // Sets the text from outside (not an edit: onChanged is not called).
    void setText(const QString &text);
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *textEdit() const { return m_multi; }
    // The text input, whichever kind.
    QWidget *editor() const;

    void setGuestPalette(const GuestPalette &palette);
    const GuestPalette &guestPalette() const { return m_palette; }
    void setLabel(const QString &label);
    QString label() const;
    void setHint(const QString &hint);
    QString hint() const { return m_options.hint; }
    void setErrorText(const std::optional<QString> &errorText);
    std::optional<QString> errorText() const { return m_options.errorText; }
    void setSupportText(const std::optional<QString> &supportText);
    void setObscure(bool obscure);
    bool isObscure() const { return m_options.obscure; }
    void setOnChanged(std::function<void(const QString &)> onChanged) { m_options.onChanged = std::move(onChanged); }
    void setOnSubmitted(std::function<void(const QString &)> onSubmitted)
    {
        m_options.onSubmitted = std::move(onSubmitted);
    }

    // The state the field shows.
    bool isFocused() const { return m_focused; }
    bool inErrorState() const { return m_options.errorText.has_value(); }
    bool isMultiLine() const { return m_multi != nullptr; }
    // The look the box is heading to (the end of a running animation).
    QColor borderColor() const;
    qreal borderWidth() const;
    // Transparent when there is no ring.
    QColor ringColor() const;
    QColor iconColor() const;
    QRectF iconRect() const;
    GuestMessageLine *messageLine() const { return m_message; }
    QWidget *box() const;

    // The input behaviour the options resolve to.
    GuestKeyboard keyboardKind() const;
    GuestInputAction inputAction() const;
    bool autocorrect() const;
    bool suggestions() const;
    QStringList autofillHints() const { return m_options.autofillHints; }
    // The lines the box shows at least, and at most before it scrolls.
    int minimumLines() const;
    int maximumLines() const;

signals:
    void focusChanged(bool focused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *e) override;

private:
    friend class GuestFieldBox;
    void labelLinkAfterInput();
    void onFocus(bool focused);
    void applyInputHints();
    void editedByMember(const QString &text);
    void submit();
    QString filtered(const QString &oldText, const QString &newText) const;

    GuestPalette m_palette;
    GuestFieldOptions m_options;
    GuestText *m_label;
    GuestFieldBox *m_box;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    GuestMessageLine *m_message;
    bool m_focused = false;
    bool m_settingText = false;
    QString m_lastText; // the text before the current edit (filters)
};

// The strength of a password, 0 to 5: one point each for at least 8
// characters, a digit, an upper-case letter A to Z, and a character other
// than A-Z, a-z, 0-9, "_", "&", "." and "-"; 5 when all four are earned by a
// text of at least 12 characters. The empty text scores 0.
int guestRatePassword(const QString &text);
// A 12-character password from the secure random source: one lower-case
// letter, one upper-case letter, one digit and one of 23 symbols, 8 more
// from all of them, shuffled.
QString guestGeneratePassword();

// Five bars and a word for a score from 0 to 5 (clamped).
class GuestStrengthMeter : public QWidget
{
    Q_OBJECT
public:
    GuestStrengthMeter(const GuestPalette &palette, int score, QWidget *parent = nullptr);
    void setScore(int score);
    // The score shown at once, without the change's animation (a field
    // filled when its view is built).
    void showScore(int score);
    int score() const { return m_score; }
    void setGuestPalette(const GuestPalette &palette);
    // What the meter shows (after its animations).
    QColor barColor(int i) const;
    QString word() const;
    QColor wordColor() const;
    static QColor levelColor(int score, const GuestPalette &palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(60, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    GuestPalette m_palette;
    int m_score = 0;
    int m_fromScore = 0;
    int m_fromWordScore = 0;
    QVariantAnimation *m_bars;
    QVariantAnimation *m_word;
};

struct GuestPasswordFieldOptions {
    QWidget *labelTrailing = nullptr;
    std::optional<QString> errorText;
    // Supporting text, strength meter and generator (new-password forms).
    bool showStrength = false;
    // The copy button.
    bool showCopy = false;
    QStringList autofillHints;
    std::optional<GuestInputAction> textInputAction;
    std::function<void(const QString &)> onSubmitted;
};

// A password field: a lock icon, characters hidden until the eye button
// shows them, an optional copy button and, on new-password forms, the
// requirement text, a strength meter and a generator.
class GuestPasswordField : public QWidget
{
    Q_OBJECT
public:
    GuestPasswordField(const GuestPalette &palette, const QString &label,
                       std::function<void(const QString &)> onChanged, GuestPasswordFieldOptions options = {},
                       QWidget *parent = nullptr);

    QString text() const { return m_field->text(); }
    // Sets the text from outside; it is rated at the next edit.
    // The text, and the strength meter's score from it.
    void setText(const QString &text);
    void setErrorText(const std::optional<QString> &errorText) { m_field->setErrorText(errorText); }
    GuestField *field() const { return m_field; }
    GuestStrengthMeter *meter() const { return m_meter; }
    GuestIconButton *visibilityButton() const { return m_eye; }
    GuestIconButton *copyButton() const { return m_copy; }
    GuestLinkButton *generatorButton() const { return m_generator; }

    int score() const { return m_score; }
    bool isObscured() const { return m_obscured; }

    // The buttons' actions.
    void toggleObscured();
    void copyToClipboard();
    void generate();

private:
    void edited(const QString &text);
    void setObscured(bool obscured);

    GuestPalette m_palette;
    GuestPasswordFieldOptions m_options;
    std::function<void(const QString &)> m_onChanged;
    GuestField *m_field;
    GuestIconButton *m_eye;
    GuestIconButton *m_copy = nullptr;
    GuestStrengthMeter *m_meter = nullptr;
    GuestLinkButton *m_generator = nullptr;
    bool m_obscured = true;
    int m_score = 0;
};
