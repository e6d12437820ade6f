/*
 * Reads C++ sources as text and reports calls that change something on a service without going
 * through a change::Change. codeOnly() first blanks comments, literals and preprocessor lines at
 * unchanged length, so a position found in the result holds for the source too.
 * changingEndpointsIn() learns which service methods change something, serviceHelpersIn() which
 * functions do so on a service passed to them, and callsOutsideTheChangeIn() looks for calls of
 * either. judgeChangeCalls() leaves out the excused calls and turns the rest into faults.
 * checkChangeCalls() runs these steps in that order over a source tree.
 */
#include "support/change_call_check.h"

#include "support/layer_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <tuple>

namespace hbtest {

namespace {

bool ccIsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Blanks [from, to) of `out` but its newlines.
void ccBlank(QString &out, qsizetype from, qsizetype to)
{
    // Overwriting instead of removing keeps the length, and sparing the newlines keeps ccLineOf()
    // right. The second bound is needed because codeOnly() may pass an end beyond the text, when a
    // literal breaks off after a backslash.
    for (qsizetype k = from; k < to && k < out.size(); ++k)
        if (out[k] != QLatin1Char('\n'))
            out[k] = QLatin1Char(' ');
}

// Whether the `R` at `i` opens a raw string literal (R"…", u8R"…", LR"…").
bool ccOpensRawString(const QString &text, qsizetype i)
{
    if (i + 1 >= text.size() || text[i] != QLatin1Char('R') || text[i + 1] != QLatin1Char('"'))
        return false;
    // Goes back to the start of the word that ends in this R. For u8R"(x)" the prefix is "u8" and
    // the literal is raw. For BAR"x" it is "BA", so the R is the end of a longer name and the
    // quote is left to the plain literals.
    qsizetype start = i;
    while (start > 0 && ccIsIdentChar(text[start - 1]))
        --start;
    const QString prefix = text.mid(start, i - start);
    return prefix.isEmpty() || prefix == QLatin1String("u8") || prefix == QLatin1String("u")
        || prefix == QLatin1String("U") || prefix == QLatin1String("L");
}

// Whether the `'` at `i` separates digits (1'000) rather than opening a
// character literal.
bool ccDigitSeparator(const QString &text, qsizetype i)
{
    // Goes back to the start of the word. In 0xFF'FF that is the 0, a digit, so the quote
    // separates. In u8'a' the word starts with a letter, and after a bracket there is no word, so
    // both open a character literal.
    qsizetype start = i;
    while (start > 0 && ccIsIdentChar(text[start - 1]))
        --start;
    return start < i && text[start].isDigit();
}

// A scope at file level that holds code: a function's body (with its name)
// or any other braces (an initialiser, a lambda kept in a variable).
struct CcScope {
    // False for the other braces, whose qualifier and name then stay empty.
    bool function = false;
    QString qualifier; // "AppService" for AppService::postTask; "" for a free function
    QString name;
    qsizetype headerStart = 0; // where its declaration starts (its parameters are in it)
    qsizetype bodyStart = 0;   // its opening brace
    qsizetype end = 0;         // after its closing brace
};

// The name of the function that `header` (the text before a brace at file
// or class level) declares, if it declares one, and the text of its
// parameter list when `params` is given.
bool ccFunctionName(const QString &header, QString *qualifier, QString *name, QString *params = nullptr)
{
    static const QRegularExpression nameBefore(QStringLiteral(R"(((?:\w+\s*::\s*)*~?\w+)\s*$)"));
    // What may follow a parameter list: qualifiers, a trailing return type or a constructor's
    // initialisers. It has to match the whole rest of the header, which is what passes over a
    // macro's brackets: in "MACRO(x) void f(int a)" the text after "(x)" does not fit, so the scan
    // goes on to "(int a)".
    static const QRegularExpression restOfDeclaration(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\s*(?:(?:const|volatile|noexcept|override|final|mutable)\b\s*|&&?\s*)*(?:->[\s\S]*|:[\s\S]*)?)")));
    // These have a function's shape, a word, brackets and then a brace, but declare nothing.
    static const QSet<QString> keywords{QStringLiteral("if"),     QStringLiteral("for"),    QStringLiteral("while"),
                                        QStringLiteral("switch"), QStringLiteral("catch"),  QStringLiteral("return"),
                                        QStringLiteral("sizeof"), QStringLiteral("decltype")};
    int depth = 0;
    qsizetype open = -1;
    // Tries the outermost brackets from the left and takes the first that fit. "Page::Page(int a)
    // : m_a(a)" is settled by "(int a)", and the initialiser's brackets are not reached. The
    // output pointers are written to only when a name is found.
    for (qsizetype k = 0; k < header.size(); ++k) {
        if (header[k] == QLatin1Char('(')) {
            if (depth++ == 0)
                open = k;
        } else if (header[k] == QLatin1Char(')') && depth > 0) {
            if (--depth != 0)
                continue;
            const auto m = nameBefore.match(header.left(open));
            if (!m.hasMatch() || !restOfDeclaration.match(header.mid(k + 1)).hasMatch())
                continue;
            // For "a::Page::save" the name is "save" and the qualifier "Page": the innermost class
            // alone is kept, so a namespace written before it makes no difference when the class
            // is looked up.
            QStringList parts = m.captured(1).split(QStringLiteral("::"));
            for (QString &p : parts)
                p = p.trimmed();
            if (keywords.contains(parts.last()))
                continue;
            *name = parts.last();
            *qualifier = parts.size() > 1 ? parts.at(parts.size() - 2) : QString();
            if (params)
                *params = header.mid(open + 1, k - open - 1);
            return true;
        }
    }
    return false;
}

// The scopes at file level of `code` (comments and literals blanked).
// Namespaces and class bodies are looked through: a function defined in a
// class is a scope of its own.
QList<CcScope> ccScopes(const QString &code)
{
    // The quotes of extern "C" are still there after codeOnly(), which blanks just the text
    // between them, so the header can be recognised by them.
    static const QRegularExpression lookedThrough(
        QStringLiteral(R"(\b(?:namespace|class|struct|union|enum)\b[^()]*$|\bextern\s*"[^"]*"\s*$)"));
    QList<CcScope> out;
    qsizetype headerStart = 0;
    int openLookedThrough = 0;
    int depth = 0; // inside a scope that holds code
    CcScope current;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Inside a body nothing but braces is counted, so blocks, lambdas and local classes stay
        // part of the scope around them. This relies on blanked literals: a "{" in a string would
        // upset the count.
        if (depth > 0) {
            if (c == QLatin1Char('{')) {
                ++depth;
            } else if (c == QLatin1Char('}') && --depth == 0) {
                current.end = i + 1;
                out.append(current);
                headerStart = i + 1;
            }
            continue;
        }
        if (c == QLatin1Char(';')) {
            headerStart = i + 1;
        } else if (c == QLatin1Char('}')) {
            // Closes a namespace or class that was looked through. A stray brace at file level is
            // let pass without taking the count below zero.
            if (openLookedThrough > 0)
                --openLookedThrough;
            headerStart = i + 1;
        } else if (c == QLatin1Char('{')) {
            const QString header = code.mid(headerStart, i - headerStart);
            current = CcScope{};
            current.headerStart = headerStart;
            current.bodyStart = i;
            if (ccFunctionName(header, &current.qualifier, &current.name)) {
                current.function = true;
                depth = 1;
            } else if (lookedThrough.match(header).hasMatch()) {
                ++openLookedThrough;
                headerStart = i + 1;
            } else {
                depth = 1;
            }
        }
    }
    // The text ended inside a body. The scope is kept and runs to the end, so that calls in it are
    // still looked at.
    if (depth > 0) {
        current.end = code.size();
        out.append(current);
    }
    return out;
}

// The qualifiers of definitions and the types of parameters are compared with these names. The
// call pattern in callsOutsideTheChangeIn() spells out the same two, so a class added here has to
// be added there as well.
const QStringList &ccServiceClasses()
{
    static const QStringList classes{QStringLiteral("AppService"), QStringLiteral("AuthService")};
    return classes;
}

// Gives empty text both for an empty file and for one that cannot be opened.
QString ccRead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

int ccLineOf(const QString &code, qsizetype pos)
{
    return int(QStringView(code).left(pos).count(QLatin1Char('\n'))) + 1;
}

// The index of the bracket that closes the one at `open`; -1 when none does.
qsizetype ccClosing(const QString &code, qsizetype open)
{
    // The three kinds share one count and are not matched against each other. In "(a[1], {2})" it
    // goes 1, 2, 1, 2, 1, 0, and the last bracket is the answer. The code must be blanked first,
    // or a bracket in a literal would count.
    int depth = 0;
    for (qsizetype k = open; k < code.size(); ++k) {
        const QChar c = code[k];
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0)
            return k;
    }
    return -1;
}

// `list` cut at its top-level commas (and a part's first top-level "=",
// into `defaults`, when given), each part trimmed; nothing for a blank list.
// Angle brackets nest too when `angles` (a parameter list's templates).
QStringList ccSplitTopLevel(const QString &list, bool angles, QList<bool> *defaults = nullptr)
{
    QStringList out;
    // Without this the comma added at the end of the loop would give "f()" one empty argument.
    if (list.trimmed().isEmpty())
        return out;
    int depth = 0;
    qsizetype from = 0;
    bool defaulted = false;
    // Runs one step past the end, where a comma stands in for the missing character, so the last
    // part is finished by the same branch as the others.
    for (qsizetype k = 0; k <= list.size(); ++k) {
        const QChar c = k < list.size() ? list[k] : QLatin1Char(',');
        const QChar prev = k > 0 ? list[k - 1] : QChar();
        const QChar next = k + 1 < list.size() ? list[k + 1] : QChar();
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{')
            || (angles && c == QLatin1Char('<'))) {
            ++depth;
        } else if (c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')
                   || (angles && c == QLatin1Char('>') && prev != QLatin1Char('-'))) {
            // The ">" of "->" closes nothing. The depth stops at 0, so that a stray closing
            // bracket does not hide the commas after it.
            depth = qMax(0, depth - 1);
        } else if (depth == 0 && c == QLatin1Char('=') && next != QLatin1Char('=')
                   && !QStringLiteral("=!<>").contains(prev)) {
            // "int a, int b = 3" gives the parts "int a" and "int b", and the flags false and
            // true. The default's own text is dropped. When `defaults` is not given, the part
            // stays whole with its "=".
            if (!defaulted && defaults) {
                out << list.mid(from, k - from).trimmed();
                defaulted = true;
            }
        } else if (depth == 0 && c == QLatin1Char(',')) {
            if (!defaulted)
                out << list.mid(from, k - from).trimmed();
            // One flag for each part, with or without a default, so that both lists go by the same
            // index.
            if (defaults)
                defaults->append(defaulted);
            defaulted = false;
            from = k + 1;
        }
    }
    return out;
}

// A parameter of a function: its type as written and its name ("" when it
// has none), and whether it has a default.
struct CcParam {
    QString type;
    QString name;
    bool hasDefault = false;
};

QList<CcParam> ccParams(const QString &list)
{
    static const QRegularExpression typeAndName(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(([\s\S]*?)\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)*)")));
    static const QRegularExpression qualifiers(QStringLiteral(R"(\b(?:const|volatile)\b|&|\s)"));
    QList<CcParam> out;
    // "f(void)" takes no parameters; without this it would count as one of type void.
    if (list.trimmed() == QLatin1String("void"))
        return out;
    QList<bool> defaults;
    const QStringList parts = ccSplitTopLevel(list, true, &defaults);
    for (qsizetype k = 0; k < parts.size(); ++k) {
        CcParam p;
        p.hasDefault = defaults.value(k);
        const auto m = typeAndName.match(parts.at(k));
        // The last word is a name only if a type is left before it. "AppService &service" leaves
        // "AppService", so "service" is the name. "const AppService" leaves nothing once const is
        // taken away, so the parameter has no name and the whole text is its type.
        if (m.hasMatch() && !QString(m.captured(1)).remove(qualifiers).isEmpty()) {
            p.type = m.captured(1);
            p.name = m.captured(2);
        } else {
            p.type = parts.at(k);
        }
        out << p;
    }
    return out;
}

// Whether a parameter of type `type` is a service (by value or by
// reference, const or not).
bool ccIsServiceType(QString type)
{
    static const QRegularExpression qualifiers(QStringLiteral(R"(\b(?:const|volatile)\b|&|\s)"));
    // "const AppService &" comes down to "AppService". A pointer keeps its "*" and so is not found
    // in the list.
    type.remove(qualifiers);
    if (type.startsWith(QLatin1String("::")))
        type = type.mid(2);
    return ccServiceClasses().contains(type);
}

// Whether the name at `at` is declared there (a type stands before it:
// "QCoro::Task<X> save(", "void Page::save(") rather than called
// ("co_await save(", "x = ns::save(", "obj->save(").
bool ccDeclaredAt(const QString &code, qsizetype at)
{
    static const QRegularExpression before(
        QStringLiteral(R"((?:\b(\w+)|([>*&]))\s*(?:\w+\s*::\s*)*$)"));
    // Words that may stand right before a call, where a declaration would have its type.
    static const QSet<QString> notTypes{
        QStringLiteral("return"), QStringLiteral("co_await"), QStringLiteral("co_return"), QStringLiteral("co_yield"),
        QStringLiteral("throw"),  QStringLiteral("else"),     QStringLiteral("case"),      QStringLiteral("new"),
        QStringLiteral("delete"), QStringLiteral("and"),      QStringLiteral("or"),        QStringLiteral("not"),
        QStringLiteral("do"),     QStringLiteral("emit"),     QStringLiteral("Q_EMIT")};
    // Looks back 200 characters at most, so that the cost for each name does not grow with the
    // file.
    const qsizetype from = qMax<qsizetype>(0, at - 200);
    const QString text = code.mid(from, at - from);
    const auto m = before.match(text);
    // Neither a word nor the end of a type stands before the name, as after "=", "(" or ".", so it
    // is a call.
    if (!m.hasMatch())
        return false;
    // "void save(" declares and "return save(" calls. A word that starts with a digit is a number
    // and no type.
    if (!m.captured(1).isEmpty())
        return !notTypes.contains(m.captured(1)) && !m.captured(1).front().isDigit();
    // A type ends with ">", "*" or "&" after a name ("Task<X> ", "Page *");
    // "->", "&&" and "a > " do not declare.
    qsizetype k = m.capturedStart(2) - 1;
    while (k >= 0 && text[k].isSpace())
        --k;
    if (k < 0)
        return false;
    if (m.captured(2) == QLatin1String(">"))
        return text[k] != QLatin1Char('-') && text[k] != QLatin1Char('>');
    return ccIsIdentChar(text[k]) || text[k] == QLatin1Char('>');
}

// A call of a function named in `names`, made in code[from, to).
struct CcCall {
    qsizetype at = 0; // its name
    QString name;
    QStringList args; // trimmed
};

QList<CcCall> ccCallsOf(const QString &code, qsizetype from, qsizetype to, const QSet<QString> &names)
{
    static const QRegularExpression callName(QStringLiteral(R"(\b(\w+)\s*\()"));
    QList<CcCall> out;
    if (names.isEmpty())
        return out;
    // The search goes on right after the opening bracket, so a call among another call's arguments
    // is found too.
    auto m = callName.globalMatch(code, from);
    while (m.hasNext()) {
        const auto found = m.next();
        // Matches come in the order of the text, so the first one past the end finishes the
        // search.
        if (found.capturedStart(1) >= to)
            break;
        if (!names.contains(found.captured(1)) || ccDeclaredAt(code, found.capturedStart(1)))
            continue;
        const qsizetype open = found.capturedEnd(0) - 1;
        const qsizetype close = ccClosing(code, open);
        if (close < 0)
            continue;
        // Angle brackets do not nest here, as "<" in an argument may be a comparison: "f(a < b,
        // c)" has two arguments. Were they counted, the depth would not get back to 0 and the list
        // would come out empty.
        out.append({found.capturedStart(1), found.captured(1),
                    ccSplitTopLevel(code.mid(open + 1, close - open - 1), false)});
    }
    return out;
}

// Whether code[from, to) makes a call of a method in `changing` on the
// variable `name`, directly or further along a chain that starts on it
// ("service.postTask(", "service.inSession(s).postTask(").
bool ccChangesOn(const QString &code, qsizetype from, qsizetype to, const QString &name,
                 const QSet<QString> &changing)
{
    const QRegularExpression use(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)));
    static const QRegularExpression step(QStringLiteral(R"(\s*(?:\.|->)\s*(\w+)\s*\()"));
    static const QRegularExpression member(QStringLiteral(R"((?:\.|->|::)\s*$)"));
    auto m = use.globalMatch(code, from);
    while (m.hasNext()) {
        const auto found = m.next();
        if (found.capturedStart() >= to)
            break;
        const qsizetype start = found.capturedStart();
        if (member.match(code.mid(qMax<qsizetype>(0, start - 20), qMin<qsizetype>(20, start))).hasMatch())
            continue; // another object's member of that name
        qsizetype pos = found.capturedEnd();
        // Walks the chain one call at a time. In "service.inSession(s).postTask(t)" the first step
        // reads inSession, ccClosing() finds the end of "(s)", and the second step reads postTask.
        // The match is tied to `pos`, so each step has to begin where the last one ended and a
        // call further on in the text is not taken for part of the chain.
        for (;;) {
            const auto s = step.match(code, pos, QRegularExpression::NormalMatch,
                                      QRegularExpression::AnchorAtOffsetMatchOption);
            if (!s.hasMatch() || s.capturedStart() >= to)
                break;
            if (changing.contains(s.captured(1)))
                return true;
            const qsizetype close = ccClosing(code, s.capturedEnd() - 1);
            if (close < 0)
                break;
            pos = close + 1;
        }
    }
    return false;
}

// The .h/.cpp files under `srcRoot` (relative to it, sorted) whose path
// `keep` accepts.
QStringList ccSourceFiles(const QString &srcRoot, const std::function<bool(const QString &)> &keep)
{
    const QDir root(srcRoot);
    QStringList files;
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = root.relativeFilePath(it.next());
        if (keep(file))
            files << file;
    }
    // QDirIterator promises no order; sorting makes the reports come out alike on different
    // machines.
    files.sort();
    return files;
}

} // namespace

QString codeOnly(const QString &text)
{
    // `text` is read and `out` is written, and both keep the same length, so an index means the
    // same place in either.
    QString out = text;
    const qsizetype n = text.size();
    bool lineStart = true; // nothing but blanks since the last newline
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == QLatin1Char('\n')) {
            lineStart = true;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // A "#" opens a preprocessor line only when nothing but blanks stands before it. The flag
        // is copied first, since the character at hand ends the start of the line whatever it is.
        const bool atLineStart = lineStart;
        lineStart = false;
        if (atLineStart && c == QLatin1Char('#')) {
            // A preprocessor line, with its continuations.
            qsizetype j = i;
            // A newline after a backslash does not end the line, so a #define over several lines
            // is blanked whole. Its braces would otherwise be counted by ccScopes(). The look at
            // `j - 1` is made only on a newline, so never for the "#" itself.
            while (j < n && !(text[j] == QLatin1Char('\n') && text[j - 1] != QLatin1Char('\\')))
                ++j;
            ccBlank(out, i, j);
            i = j;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            qsizetype j = text.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            ccBlank(out, i, j);
            i = j;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype j = text.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            ccBlank(out, i, j);
            i = j;
        } else if (ccOpensRawString(text, i)) {
            // Has to be tried before the plain literals, as quotes and backslashes inside a raw
            // string mean nothing special. What stands between the quote and the "(" is the
            // delimiter, and it must come back at the end: R"x(a"b)x" closes at )x" and not at the
            // quote after the a.
            const qsizetype paren = text.indexOf(QLatin1Char('('), i + 2);
            if (paren < 0) {
                ccBlank(out, i + 2, n);
                break;
            }
            const QString close = QLatin1Char(')') + text.mid(i + 2, paren - i - 2) + QLatin1Char('"');
            qsizetype j = text.indexOf(close, paren + 1);
            j = j < 0 ? n : j + close.size();
            // The two quotes stay. The delimiter and its round brackets go with the text, or they
            // would count as brackets of the code.
            ccBlank(out, i + 2, j - 1);
            i = j;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !ccDigitSeparator(text, i))) {
            // Stops at the same kind of quote or at the end of the line. A backslash takes the
            // next character with it, so "a\"b" is one literal.
            qsizetype j = i + 1;
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n')) {
                if (text[j] == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            ccBlank(out, i + 1, j);
            // Steps over the closing quote. Where the line ended without one, `i` stays on the
            // newline, so that the next round sets lineStart and the rest of the file is read as
            // code again.
            i = j < n && text[j] == c ? j + 1 : j;
        } else {
            ++i;
        }
    }
    return out;
}

QStringList changingEndpointsIn(const QMap<QString, QString> &sources)
{
    // A body that calls one of these in the api namespace makes its function a changing one. Other
    // api functions do not count.
    static const QRegularExpression changingBuilder(
        QStringLiteral(R"(\bapi\s*::\s*(?:post|getOnce|upload|postCounted)\s*\()"));
    static const QRegularExpression callName(QStringLiteral(R"(\b(\w+)\s*\()"));
    static const QRegularExpression qualifiedBefore(QStringLiteral(R"((\w+)\s*::\s*$)"));
    static const QRegularExpression receiverBefore(QStringLiteral(R"((?:\.|->)\s*$)"));

    struct Source {
        QString code;
        QList<CcScope> functions;
        QString service; // the class whose methods the file defines
        // The free functions defined in the file, by name.
        QSet<QString> helpers;
    };
    QList<Source> parsed;
    QHash<QString, QSet<QString>> members; // class → its methods
    // A pass of its own over all the files: a method may call one that is defined in a later file,
    // so the names must be complete before calls are looked up.
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        Source s;
        s.code = codeOnly(it.value());
        for (const CcScope &scope : ccScopes(s.code)) {
            if (!scope.function)
                continue;
            s.functions.append(scope);
            if (scope.qualifier.isEmpty())
                s.helpers.insert(scope.name);
            else if (ccServiceClasses().contains(scope.qualifier)) {
                members[scope.qualifier].insert(scope.name);
                // The first service class met gives the file its class. Calls without a qualifier,
                // in each function of the file, are later looked up among that class's methods.
                if (s.service.isEmpty())
                    s.service = scope.qualifier;
            }
        }
        parsed.append(s);
    }

    // Each function (a method "Class::name", a helper "file#|name") with
    // whether it builds a changing request itself, and what it calls.
    QHash<QString, bool> changing;
    QHash<QString, QSet<QString>> callees;
    for (qsizetype f = 0; f < parsed.size(); ++f) {
        const Source &s = parsed.at(f);
        // The file's index keeps helpers of the same name apart: a "send" in each of the first two
        // files becomes "0|send" and "1|send".
        const QString helperKey = QString::number(f) + QLatin1Char('|');
        for (const CcScope &fn : s.functions) {
            const bool member = ccServiceClasses().contains(fn.qualifier);
            // A method of another class is neither a service's nor a helper, and has no key.
            if (!member && !fn.qualifier.isEmpty())
                continue;
            const QString key = member ? fn.qualifier + QStringLiteral("::") + fn.name : helperKey + fn.name;
            const QString body = s.code.mid(fn.bodyStart, fn.end - fn.bodyStart);
            // Overloads share one key. The value found so far is kept, so a single overload that
            // builds a changing request marks the name, whichever comes first.
            changing[key] = changing.value(key) || changingBuilder.match(body).hasMatch();
            QSet<QString> &calls = callees[key];
            auto m = callName.globalMatch(body);
            while (m.hasNext()) {
                const auto call = m.next();
                const QString id = call.captured(1);
                const QString before = body.mid(qMax<qsizetype>(0, call.capturedStart(1) - 80),
                                                qMin<qsizetype>(80, call.capturedStart(1)));
                const auto q = qualifiedBefore.match(before);
                if (q.hasMatch()) {
                    // api::post(, jw::text( are not ours; AppService::unattended( is.
                    if (members.value(q.captured(1)).contains(id))
                        calls.insert(q.captured(1) + QStringLiteral("::") + id);
                } else if (!receiverBefore.match(before).hasMatch() && s.helpers.contains(id)) {
                    // After "." or "->" the name is a method's, so the file's free functions are
                    // considered for bare calls alone.
                    calls.insert(helperKey + id);
                } else if (!s.service.isEmpty() && members.value(s.service).contains(id)) {
                    calls.insert(s.service + QStringLiteral("::") + id);
                }
            }
        }
    }

    // What calls a changing function changes too.
    for (bool grew = true; grew;) {
        // Each round marks the callers of what is marked so far. With saveAll calling save, save
        // calling the helper send, and send building an api::post, send is marked from the start
        // and the other two follow. Marks are only ever added, so functions that call each other
        // cannot keep the loop going.
        grew = false;
        for (auto it = callees.cbegin(); it != callees.cend(); ++it) {
            if (changing.value(it.key()))
                continue;
            for (const QString &callee : it.value()) {
                if (changing.value(callee)) {
                    changing[it.key()] = true;
                    grew = true;
                    break;
                }
            }
        }
    }

    QStringList out;
    for (auto it = changing.cbegin(); it != changing.cend(); ++it) {
        if (!it.value())
            continue;
        const qsizetype sep = it.key().indexOf(QStringLiteral("::"));
        if (sep < 0)
            continue; // a helper
        const QString cls = it.key().left(sep);
        const QString method = it.key().mid(sep + 2);
        // A constructor bears the class's name and is no endpoint.
        if (method != cls)
            out << method;
    }
    // The hash has no fixed order, hence the sort. The class is no longer part of the name, so a
    // method that both services have would otherwise be listed twice.
    out.sort();
    out.removeDuplicates();
    return out;
}

QStringList changingEndpoints(const QString &srcRoot)
{
    const QDir services(QDir(srcRoot).filePath(QStringLiteral("services")));
    QMap<QString, QString> sources;
    // Takes the folder itself and not those below it. A service's methods may be spread over
    // several files that start with its name; changingEndpointsIn() gets them together, so that
    // calls from one file to another can be followed.
    const QStringList files =
        services.entryList({QStringLiteral("app_service*.cpp"), QStringLiteral("auth_service*.cpp")}, QDir::Files);
    for (const QString &file : files)
        sources.insert(file, ccRead(services.filePath(file)));
    return changingEndpointsIn(sources);
}

QList<ServiceHelper> serviceHelpersIn(const QMap<QString, QString> &sources, const QStringList &changing)
{
    // A function defined with a service parameter, and the parameters among
    // them found to reach a change.
    struct Candidate {
        // Index into `codes`.
        qsizetype source = 0;
        QString name;
        QList<CcParam> params;
        qsizetype bodyStart = 0;
        qsizetype end = 0;
        // Indexes into `params`.
        QSet<int> changingParams;
    };
    QList<QString> codes;
    QList<Candidate> candidates;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        const QString code = codeOnly(it.value());
        for (const CcScope &scope : ccScopes(code)) {
            if (!scope.function)
                continue;
            QString qualifier;
            QString name;
            QString params;
            // A CcScope does not keep the text of its parameters, so its header is read a second
            // time for them.
            if (!ccFunctionName(code.mid(scope.headerStart, scope.bodyStart - scope.headerStart), &qualifier, &name,
                                &params))
                continue;
            // codes.size() is the index that this file's code will have once it is appended after
            // the inner loop. Appending it earlier would make the candidates point at the next
            // file.
            Candidate c{codes.size(), name, ccParams(params), scope.bodyStart, scope.end, {}};
            for (const CcParam &p : c.params) {
                if (!p.name.isEmpty() && ccIsServiceType(p.type)) {
                    candidates.append(c);
                    // One candidate for each function, however many service parameters it has: the
                    // searches below go through all of its parameters.
                    break;
                }
            }
        }
        codes.append(code);
    }

    // The fewest arguments a call of each candidate may pass: its own
    // defaults, or those of a declaration with as many parameters.
    QHash<QString, int> fewest; // "name/count" → arguments
    {
        QSet<QString> names;
        for (const Candidate &c : std::as_const(candidates))
            names.insert(c.name);
        static const QRegularExpression named(QStringLiteral(R"(\b(\w+)\s*\()"));
        for (const QString &code : std::as_const(codes)) {
            auto m = named.globalMatch(code);
            while (m.hasNext()) {
                const auto found = m.next();
                if (!names.contains(found.captured(1)) || !ccDeclaredAt(code, found.capturedStart(1)))
                    continue;
                const qsizetype open = found.capturedEnd(0) - 1;
                const qsizetype close = ccClosing(code, open);
                if (close < 0)
                    continue;
                const QList<CcParam> params = ccParams(code.mid(open + 1, close - open - 1));
                // Takes the defaults off from the right: "save(AppService &s, int a, int b = 0)"
                // needs 2 of its 3 arguments. The result goes under "save/3", where the smallest
                // wins, because a definition apart from its declaration does not repeat the
                // default and by itself would say 3.
                int required = int(params.size());
                while (required > 0 && params.at(required - 1).hasDefault)
                    --required;
                const QString key = found.captured(1) + QLatin1Char('/') + QString::number(params.size());
                fewest[key] = qMin(fewest.value(key, required), required);
            }
        }
    }
    // Without a recognised declaration of this name and count, a call must pass all the arguments.
    auto helperOf = [&](const Candidate &c, int param) {
        const int count = int(c.params.size());
        return ServiceHelper{c.name, param,
                             fewest.value(c.name + QLatin1Char('/') + QString::number(count), count), count};
    };

    // Those that call a changing method on a service parameter, then those
    // that hand such a parameter on to a helper found, until none is added.
    const QSet<QString> names(changing.cbegin(), changing.cend());
    QList<ServiceHelper> found;
    for (Candidate &c : candidates) {
        for (int k = 0; k < c.params.size(); ++k) {
            const CcParam &p = c.params.at(k);
            if (!p.name.isEmpty() && ccIsServiceType(p.type)
                && ccChangesOn(codes.at(c.source), c.bodyStart, c.end, p.name, names)) {
                c.changingParams.insert(k);
                found.append(helperOf(c, k));
            }
        }
    }
    // "std::move(service)" as an argument hands on `service` and is followed like the bare name.
    static const QRegularExpression moved(
        QRegularExpression::anchoredPattern(QStringLiteral(R"(std\s*::\s*move\s*\(\s*(\w+)\s*\))")));
    for (bool grew = true; grew;) {
        grew = false;
        // Built anew for each round, as the round before may have added helpers.
        QSet<QString> helperNames;
        for (const ServiceHelper &h : std::as_const(found))
            helperNames.insert(h.name);
        for (Candidate &c : candidates) {
            for (const CcCall &call : ccCallsOf(codes.at(c.source), c.bodyStart, c.end, helperNames)) {
                // Goes over a copy, since `found` grows inside the loop and an append may move its
                // elements. Calls of a helper added now are looked for in the next round, which
                // `grew` brings about.
                for (const ServiceHelper &h : QList<ServiceHelper>(found)) {
                    // Helpers are told apart by name and number of arguments alone. The last test
                    // covers a service parameter with a default: a call that leaves it out has no
                    // argument to read there.
                    if (h.name != call.name || call.args.size() < h.minArgs || call.args.size() > h.maxArgs
                        || call.args.size() <= h.serviceArg)
                        continue;
                    QString arg = call.args.at(h.serviceArg);
                    if (const auto m = moved.match(arg); m.hasMatch())
                        arg = m.captured(1);
                    for (int k = 0; k < c.params.size(); ++k) {
                        const CcParam &p = c.params.at(k);
                        // Say save() changes something on its argument 0 and "outer(int n,
                        // AppService &s)" calls "save(s)": then outer joins the list with argument
                        // 1. A parameter joins once at most, so the rounds come to an end.
                        if (p.name == arg && ccIsServiceType(p.type) && !c.changingParams.contains(k)) {
                            c.changingParams.insert(k);
                            found.append(helperOf(c, k));
                            grew = true;
                        }
                    }
                }
            }
        }
    }

    // Sorted by all four fields, so that equal entries stand side by side as std::unique needs
    // them. They arise when functions of the same name and number of parameters are defined in
    // more than one place.
    std::sort(found.begin(), found.end(), [](const ServiceHelper &a, const ServiceHelper &b) {
        return std::tie(a.name, a.serviceArg, a.minArgs, a.maxArgs) < std::tie(b.name, b.serviceArg, b.minArgs, b.maxArgs);
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const ServiceHelper &a, const ServiceHelper &b) {
                                return a.name == b.name && a.serviceArg == b.serviceArg && a.minArgs == b.minArgs
                                    && a.maxArgs == b.maxArgs;
                            }),
                found.end());
    return found;
}

QList<ServiceHelper> serviceHelpers(const QString &srcRoot, const QStringList &changing)
{
    const QDir root(srcRoot);
    QMap<QString, QString> sources;
    // Takes the sources of all layers: a helper may be defined in a file that readForChangeCalls()
    // leaves out and be called from one that it accepts.
    for (const QString &file : ccSourceFiles(srcRoot, [](const QString &) { return true; }))
        sources.insert(file, ccRead(root.filePath(file)));
    return serviceHelpersIn(sources, changing);
}

QList<ChangeCall> callsOutsideTheChangeIn(const QString &file, const QString &text, const QStringList &changing,
                                          const QList<ServiceHelper> &helpers)
{
    // A bare "postTask(" does not match: an object or one of the two class names has to stand
    // before it. The type of the object is not known here, so the method's name decides.
    static const QRegularExpression call(
        QStringLiteral(R"((\.|->|\b(?:AppService|AuthService)\s*::)\s*(\w+)\s*\()"));
    // The holder of app() with what qualifies it (a member's "m_job.change"
    // is not the function's change).
    static const QRegularExpression onChangeService(
        QStringLiteral(R"(((?:\w+\s*(?:\.|->|::)\s*)*)(\w+)\s*(?:\.|->)\s*(?:app|auth)\s*\(\s*\)\s*$)"));
    // Finds parameters as well as variables: "change::Change c(", "change::Change &c",
    // "change::Change const &c". The captured name is the one that must later stand before
    // ".app()" or ".auth()".
    static const QRegularExpression changeDeclared(
        QStringLiteral(R"(\bchange\s*::\s*Change\b\s*(?:const\b\s*)?(?:&&|&|\*)?\s*(\w+))"));
    // A change held by a smart pointer or an optional: "auto c =
    // std::make_unique<change::Change>(", "std::optional<change::Change> c".
    static const QRegularExpression changeHeld(QStringLiteral(
        R"(\bauto\s+(\w+)\s*=\s*std\s*::\s*make_unique\s*<\s*change\s*::\s*Change\s*>|)"
        R"(\bstd\s*::\s*(?:unique_ptr|optional)\s*<\s*change\s*::\s*Change\s*>\s*(\w+))"));

    const QString code = codeOnly(text);
    const QList<CcScope> scopes = ccScopes(code);
    const QSet<QString> names(changing.cbegin(), changing.cend());
    // The changes declared in each scope, found once.
    QHash<qsizetype, QSet<QString>> changesOf;
    // Gives a reference into the hash, which a later call may invalidate by inserting, so use the
    // result at once and do not keep it.
    auto changesIn = [&](const CcScope &scope) -> const QSet<QString> & {
        auto found = changesOf.find(scope.headerStart);
        if (found != changesOf.end())
            return *found;
        QSet<QString> declared;
        // Starts at the header instead of the brace, so that a change received as a parameter
        // counts.
        auto d = changeDeclared.globalMatch(code.mid(scope.headerStart, scope.end - scope.headerStart));
        while (d.hasNext())
            declared.insert(d.next().captured(1));
        auto h = changeHeld.globalMatch(code.mid(scope.headerStart, scope.end - scope.headerStart));
        while (h.hasNext()) {
            const auto held = h.next();
            // The pattern has two forms with a group each: "auto c = std::make_unique<...>" fills
            // the first, "std::optional<...> c" the second.
            declared.insert(held.captured(1).isEmpty() ? held.captured(2) : held.captured(1));
        }
        return *changesOf.insert(scope.headerStart, declared);
    };

    // Each call with where it is, put in the order of the text at the end.
    QList<QPair<qsizetype, ChangeCall>> out;
    auto m = call.globalMatch(code);
    while (m.hasNext()) {
        const auto found = m.next();
        const QString method = found.captured(2);
        if (!names.contains(method))
            continue;
        const qsizetype at = found.capturedStart(2);
        // A call written "AppService::name(" has no object that could be a change's, so it is
        // listed without a look at the holder.
        if (!found.captured(1).endsWith(QLatin1Char(':'))) {
            const qsizetype opAt = found.capturedStart(1);
            const qsizetype from = qMax<qsizetype>(0, opAt - 200);
            const auto holder = onChangeService.match(code.mid(from, opAt - from));
            // In "change.app().postTask(" group 1 is empty and the holder is "change". In
            // "m_job.change.app().postTask(" group 1 is "m_job.", so the call is listed even when
            // the function has a variable named change.
            if (holder.hasMatch() && holder.captured(1).isEmpty()) {
                bool onAChange = false;
                // Scopes at file level do not overlap, so the first one that holds the call is the
                // one it belongs to. A call outside all of them finds no change and is listed.
                for (const CcScope &scope : scopes) {
                    if (scope.bodyStart <= at && at < scope.end) {
                        onAChange = changesIn(scope).contains(holder.captured(2));
                        break;
                    }
                }
                if (onAChange)
                    continue;
            }
        }
        out.append({at, {file, ccLineOf(code, at), method}});
    }

    // The helpers' calls: each service argument must be a change's.
    static const QRegularExpression changeService(QRegularExpression::anchoredPattern(
        QStringLiteral(R"((\w+)\s*(?:\.|->)\s*(?:app|auth)\s*\(\s*\))")));
    QSet<QString> helperNames;
    for (const ServiceHelper &h : helpers)
        helperNames.insert(h.name);
    for (const CcCall &c : ccCallsOf(code, 0, code.size(), helperNames)) {
        // ofAHelper tells whether the number of arguments fits a helper at all. A helper that
        // changes two service arguments has two entries, and each must be satisfied:
        // "copy(c.app(), other)" is listed because of its second argument, although the first
        // comes from a change.
        bool ofAHelper = false;
        bool throughAChange = true;
        for (const ServiceHelper &h : helpers) {
            if (h.name != c.name || c.args.size() < h.minArgs || c.args.size() > h.maxArgs)
                continue;
            ofAHelper = true;
            bool passed = false;
            // When the call leaves the service argument to its default, `passed` stays false and
            // the call is listed.
            if (c.args.size() > h.serviceArg) {
                const auto arg = changeService.match(c.args.at(h.serviceArg));
                if (arg.hasMatch()) {
                    for (const CcScope &scope : scopes) {
                        if (scope.bodyStart <= c.at && c.at < scope.end) {
                            passed = changesIn(scope).contains(arg.captured(1));
                            break;
                        }
                    }
                }
            }
            throughAChange = throughAChange && passed;
        }
        // The last value marks a helper's call, for which judgeChangeCalls() has a message of its
        // own.
        if (ofAHelper && !throughAChange)
            out.append({c.at, {file, ccLineOf(code, c.at), c.name, true}});
    }

    // Direct calls and helpers' calls were gathered one after the other; this puts them in the
    // order of the text. A name that is both keeps its direct call first.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<ChangeCall> calls;
    for (const auto &c : std::as_const(out))
        calls.append(c.second);
    return calls;
}

bool readForChangeCalls(const QString &relativePath)
{
    const QString layer = layerOf(relativePath);
    // Reads files that belong to no layer and those of the layers after "services" in
    // sourceLayers(). A layer missing from that list has index -1 and is not read.
    return layer.isEmpty() || sourceLayers().indexOf(layer) > sourceLayers().indexOf(QStringLiteral("services"));
}

QList<ChangeCall> callsOutsideTheChange(const QString &srcRoot, const QStringList &changing,
                                        const QList<ServiceHelper> &helpers)
{
    const QDir root(srcRoot);
    QList<ChangeCall> out;
    for (const QString &file : ccSourceFiles(srcRoot, readForChangeCalls))
        out += callsOutsideTheChangeIn(file, ccRead(root.filePath(file)), changing, helpers);
    return out;
}

// An entry excuses the method in all files, where one of notMovedYet() goes by file as well.
// checkChangeCalls() uses the names a second time, to keep functions that make just these calls
// from counting as helpers.
const QList<AllowedCall> &changeCallAllowList()
{
    // A line each: the method (its "...Checked" variant too) and why its calls
    // are no member change.
    static const QList<AllowedCall> allowed{
        {QStringLiteral("signInEmailPwd"), QStringLiteral("a sign-in (or the password asked again): the service only counts wrong ones")},
        {QStringLiteral("checkInheritanceKey"), QStringLiteral("the sign-in by inheritance keys: the service only counts keys that open nothing")},
        {QStringLiteral("chekCodeOTPGoogle"), QStringLiteral("the second factor's code check: it spends the code typed")},
        {QStringLiteral("chekRecoveryCodeOTP"), QStringLiteral("the recovery code's check: it spends the code typed")},
        {QStringLiteral("checkRequestFamilyCode"), QStringLiteral("the family export's code check: the service only counts wrong codes")},
        {QStringLiteral("refreshTokenChecked"), QStringLiteral("the token renewal: the session's own")},
        {QStringLiteral("postFamilyLog"), QStringLiteral("the activity log's own entry, sent by change::settle itself")},
        {QStringLiteral("logActivity"), QStringLiteral("that entry unawaited: from settle, and from screens for no change (a sign-in, a document viewed)")},
        {QStringLiteral("registerAccount"), QStringLiteral("the account's creation, before sign-in: no member session yet")},
        {QStringLiteral("sendOTPCode"), QStringLiteral("the e-mailed sign-in code asked for, before sign-in")},
        {QStringLiteral("signInOTPCode"), QStringLiteral("the sign-in by the e-mailed code, which spends it")},
        {QStringLiteral("forgotEmailPassword"), QStringLiteral("the password reset mail asked for, before sign-in")},
    };
    return allowed;
}

// The file of an entry must be written as callsOutsideTheChange() gives it, relative to the source
// root. One entry covers all calls of the method in that file.
const QList<NotMovedYet> &notMovedYet()
{
    // Member changes still made outside a change::Change. Remove an entry when its
    // move lands; the check fails on an entry that matches no call.
    static const QList<NotMovedYet> pending{
    };
    return pending;
}

QList<ChangeCallFault> judgeChangeCalls(const QList<ChangeCall> &calls, const QList<AllowedCall> &allowed,
                                        const QList<NotMovedYet> &pending)
{
    static const QString checked = QStringLiteral("Checked");
    QSet<QString> allowedNames;
    for (const AllowedCall &a : allowed)
        allowedNames.insert(a.method);
    QList<ChangeCallFault> out;
    // Indexes of the pending entries that a call has matched; the others are reported at the end.
    QSet<qsizetype> matched;
    for (const ChangeCall &c : calls) {
        // An entry without the suffix covers both forms: with "save" allowed, "saveChecked" is cut
        // to "save" and passes. The reverse does not hold: "refreshTokenChecked" excuses that name
        // but not "refreshToken".
        const QString base = c.method.endsWith(checked) ? c.method.chopped(checked.size()) : c.method;
        if (allowedNames.contains(c.method) || allowedNames.contains(base))
            continue;
        bool listed = false;
        for (qsizetype k = 0; k < pending.size(); ++k) {
            // Goes on after a match, so that an entry listed twice is marked both times and
            // neither copy is reported as left over.
            if (pending.at(k).file == c.file && pending.at(k).method == c.method) {
                matched.insert(k);
                listed = true;
            }
        }
        if (!listed && c.helper)
            out.append({c.file, c.line,
                        QStringLiteral("%1 changes something on the service it is given and is not given a "
                                       "change::Change's (<change>.app() or <change>.auth())")
                            .arg(c.method)});
        else if (!listed)
            out.append({c.file, c.line,
                        QStringLiteral("%1 changes something on the service and is not called through a "
                                       "change::Change (<change>.app().%1)")
                            .arg(c.method)});
    }
    // The line is 0 because such a fault has no place in the source. An entry for a method of the
    // allow list ends up here too, since its calls are skipped before the entries are compared.
    for (qsizetype k = 0; k < pending.size(); ++k) {
        if (!matched.contains(k))
            out.append({pending.at(k).file, 0,
                        QStringLiteral("\"not moved yet\" names %1, which is no longer called outside a change here: "
                                       "remove the entry")
                            .arg(pending.at(k).method)});
    }
    return out;
}

QList<ChangeCallFault> checkChangeCalls(const QString &srcRoot)
{
    const QStringList changing = changingEndpoints(srcRoot);
    // A helper that reaches only calls of the allow-list makes no member
    // change either.
    static const QString checked = QStringLiteral("Checked");
    QSet<QString> allowed;
    for (const AllowedCall &a : changeCallAllowList())
        allowed.insert(a.method);
    // Needed for the helpers alone. A direct call of an allowed method is excused by its name in
    // judgeChangeCalls(), so the full `changing` list serves there. A helper's call is listed
    // under the helper's name, which the allow list does not hold, so the allowed methods have to
    // be taken out before serviceHelpers() runs.
    QStringList memberChanges;
    for (const QString &method : changing) {
        const QString base = method.endsWith(checked) ? method.chopped(checked.size()) : method;
        if (!allowed.contains(method) && !allowed.contains(base))
            memberChanges << method;
    }
    return judgeChangeCalls(callsOutsideTheChange(srcRoot, changing, serviceHelpers(srcRoot, memberChanges)),
                            changeCallAllowList(), notMovedYet());
}

QString describe(const QList<ChangeCallFault> &faults)
{
    // One line for each fault, and an empty string when there are none. File names are relative to
    // the source root, so "src/" is put before them.
    QStringList lines;
    for (const ChangeCallFault &f : faults)
        lines << QStringLiteral("src/%1:%2: %3").arg(f.file).arg(f.line).arg(f.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace hbtest
