#include "support/change_call_check.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace hbtest {

namespace {

bool ccIsIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Blanks [from, to) of `out` but its newlines.
void ccBlank(QString &out, qsizetype from, qsizetype to)
{
    for (qsizetype k = from; k < to && k < out.size(); ++k)
        if (out[k] != QLatin1Char('\n'))
            out[k] = QLatin1Char(' ');
}

// Whether the `R` at `i` opens a raw string literal (R"…", u8R"…", LR"…").
bool ccOpensRawString(const QString &text, qsizetype i)
{
    if (i + 1 >= text.size() || text[i] != QLatin1Char('R') || text[i + 1] != QLatin1Char('"'))
        return false;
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
    qsizetype start = i;
    while (start > 0 && ccIsIdentChar(text[start - 1]))
        --start;
    return start < i && text[start].isDigit();
}

// A scope at file level that holds code: a function's body (with its name)
// or any other braces (an initialiser, a lambda kept in a variable).
struct CcScope {
    bool function = false;
    QString qualifier; // "AppService" for AppService::postTask; "" for a free function
    QString name;
    qsizetype headerStart = 0; // where its declaration starts (its parameters are in it)
    qsizetype bodyStart = 0;   // its opening brace
    qsizetype end = 0;         // after its closing brace
};

// The name of the function that `header` (the text before a brace at file
// or class level) declares, if it declares one.
bool ccFunctionName(const QString &header, QString *qualifier, QString *name)
{
    static const QRegularExpression nameBefore(QStringLiteral(R"(((?:\w+\s*::\s*)*~?\w+)\s*$)"));
    static const QRegularExpression restOfDeclaration(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(\s*(?:(?:const|volatile|noexcept|override|final|mutable)\b\s*|&&?\s*)*(?:->[\s\S]*|:[\s\S]*)?)")));
    static const QSet<QString> keywords{QStringLiteral("if"),     QStringLiteral("for"),    QStringLiteral("while"),
                                        QStringLiteral("switch"), QStringLiteral("catch"),  QStringLiteral("return"),
                                        QStringLiteral("sizeof"), QStringLiteral("decltype")};
    int depth = 0;
    qsizetype open = -1;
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
            QStringList parts = m.captured(1).split(QStringLiteral("::"));
            for (QString &p : parts)
                p = p.trimmed();
            if (keywords.contains(parts.last()))
                continue;
            *name = parts.last();
            *qualifier = parts.size() > 1 ? parts.at(parts.size() - 2) : QString();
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
    static const QRegularExpression lookedThrough(
        QStringLiteral(R"(\b(?:namespace|class|struct|union|enum)\b[^()]*$|\bextern\s*"[^"]*"\s*$)"));
    QList<CcScope> out;
    qsizetype headerStart = 0;
    int openLookedThrough = 0;
    int depth = 0; // inside a scope that holds code
    CcScope current;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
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
    if (depth > 0) {
        current.end = code.size();
        out.append(current);
    }
    return out;
}

const QStringList &ccServiceClasses()
{
    static const QStringList classes{QStringLiteral("AppService"), QStringLiteral("AuthService")};
    return classes;
}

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

} // namespace

QString codeOnly(const QString &text)
{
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
        const bool atLineStart = lineStart;
        lineStart = false;
        if (atLineStart && c == QLatin1Char('#')) {
            // A preprocessor line, with its continuations.
            qsizetype j = i;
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
            const qsizetype paren = text.indexOf(QLatin1Char('('), i + 2);
            if (paren < 0) {
                ccBlank(out, i + 2, n);
                break;
            }
            const QString close = QLatin1Char(')') + text.mid(i + 2, paren - i - 2) + QLatin1Char('"');
            qsizetype j = text.indexOf(close, paren + 1);
            j = j < 0 ? n : j + close.size();
            ccBlank(out, i + 2, j - 1);
            i = j;
        } else if (c == QLatin1Char('"') || (c == QLatin1Char('\'') && !ccDigitSeparator(text, i))) {
            qsizetype j = i + 1;
            while (j < n && text[j] != c && text[j] != QLatin1Char('\n')) {
                if (text[j] == QLatin1Char('\\'))
                    ++j;
                ++j;
            }
            ccBlank(out, i + 1, j);
            i = j < n && text[j] == c ? j + 1 : j;
        } else {
            ++i;
        }
    }
    return out;
}

QStringList changingEndpointsIn(const QMap<QString, QString> &sources)
{
    static const QRegularExpression changingBuilder(
        QStringLiteral(R"(\bapi\s*::\s*(?:post|getOnce|upload|postCounted)\s*\()"));
    static const QRegularExpression callName(QStringLiteral(R"(\b(\w+)\s*\()"));
    static const QRegularExpression qualifiedBefore(QStringLiteral(R"((\w+)\s*::\s*$)"));
    static const QRegularExpression receiverBefore(QStringLiteral(R"((?:\.|->)\s*$)"));

    struct Source {
        QString code;
        QList<CcScope> functions;
        QString service; // the class whose methods the file defines
        QSet<QString> helpers;
    };
    QList<Source> parsed;
    QHash<QString, QSet<QString>> members; // class → its methods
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
        const QString helperKey = QString::number(f) + QLatin1Char('|');
        for (const CcScope &fn : s.functions) {
            const bool member = ccServiceClasses().contains(fn.qualifier);
            if (!member && !fn.qualifier.isEmpty())
                continue;
            const QString key = member ? fn.qualifier + QStringLiteral("::") + fn.name : helperKey + fn.name;
            const QString body = s.code.mid(fn.bodyStart, fn.end - fn.bodyStart);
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
                    calls.insert(helperKey + id);
                } else if (!s.service.isEmpty() && members.value(s.service).contains(id)) {
                    calls.insert(s.service + QStringLiteral("::") + id);
                }
            }
        }
    }

    // What calls a changing function changes too.
    for (bool grew = true; grew;) {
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
        if (method != cls)
            out << method;
    }
    out.sort();
    out.removeDuplicates();
    return out;
}

QStringList changingEndpoints(const QString &srcRoot)
{
    const QDir services(QDir(srcRoot).filePath(QStringLiteral("services")));
    QMap<QString, QString> sources;
    const QStringList files =
        services.entryList({QStringLiteral("app_service*.cpp"), QStringLiteral("auth_service*.cpp")}, QDir::Files);
    for (const QString &file : files)
        sources.insert(file, ccRead(services.filePath(file)));
    return changingEndpointsIn(sources);
}

QList<ChangeCall> callsOutsideTheChangeIn(const QString &file, const QString &text, const QStringList &changing)
{
    static const QRegularExpression call(
        QStringLiteral(R"((\.|->|\b(?:AppService|AuthService)\s*::)\s*(\w+)\s*\()"));
    // The holder of app() with what qualifies it (a member's "m_job.change"
    // is not the function's change).
    static const QRegularExpression onChangeService(
        QStringLiteral(R"(((?:\w+\s*(?:\.|->|::)\s*)*)(\w+)\s*(?:\.|->)\s*(?:app|auth)\s*\(\s*\)\s*$)"));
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
    auto changesIn = [&](const CcScope &scope) -> const QSet<QString> & {
        auto found = changesOf.find(scope.headerStart);
        if (found != changesOf.end())
            return *found;
        QSet<QString> declared;
        auto d = changeDeclared.globalMatch(code.mid(scope.headerStart, scope.end - scope.headerStart));
        while (d.hasNext())
            declared.insert(d.next().captured(1));
        auto h = changeHeld.globalMatch(code.mid(scope.headerStart, scope.end - scope.headerStart));
        while (h.hasNext()) {
            const auto held = h.next();
            declared.insert(held.captured(1).isEmpty() ? held.captured(2) : held.captured(1));
        }
        return *changesOf.insert(scope.headerStart, declared);
    };

    QList<ChangeCall> out;
    auto m = call.globalMatch(code);
    while (m.hasNext()) {
        const auto found = m.next();
        const QString method = found.captured(2);
        if (!names.contains(method))
            continue;
        const qsizetype at = found.capturedStart(2);
        if (!found.captured(1).endsWith(QLatin1Char(':'))) {
            const qsizetype opAt = found.capturedStart(1);
            const qsizetype from = qMax<qsizetype>(0, opAt - 200);
            const auto holder = onChangeService.match(code.mid(from, opAt - from));
            if (holder.hasMatch() && holder.captured(1).isEmpty()) {
                bool onAChange = false;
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
        out.append({file, ccLineOf(code, at), method});
    }
    return out;
}

QList<ChangeCall> callsOutsideTheChange(const QString &srcRoot, const QStringList &changing)
{
    const QDir root(srcRoot);
    QStringList files;
    QDirIterator it(root.filePath(QStringLiteral("app")), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort();
    QList<ChangeCall> out;
    for (const QString &file : files)
        out += callsOutsideTheChangeIn(file, ccRead(root.filePath(file)), changing);
    return out;
}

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
        {QStringLiteral("refreshToken"), QStringLiteral("the token renewal: the session's own")},
        {QStringLiteral("postFamilyLog"), QStringLiteral("the activity log's own entry, sent by change::settle itself")},
        {QStringLiteral("logActivity"), QStringLiteral("that entry unawaited: from settle, and from screens for no change (a sign-in, a document viewed)")},
        {QStringLiteral("registerAccount"), QStringLiteral("the account's creation, before sign-in: no member session yet")},
        {QStringLiteral("sendOTPCode"), QStringLiteral("the e-mailed sign-in code asked for, before sign-in")},
        {QStringLiteral("signInOTPCode"), QStringLiteral("the sign-in by the e-mailed code, which spends it")},
        {QStringLiteral("forgotEmailPassword"), QStringLiteral("the password reset mail asked for, before sign-in")},
    };
    return allowed;
}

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
    QSet<qsizetype> matched;
    for (const ChangeCall &c : calls) {
        const QString base = c.method.endsWith(checked) ? c.method.chopped(checked.size()) : c.method;
        if (allowedNames.contains(c.method) || allowedNames.contains(base))
            continue;
        bool listed = false;
        for (qsizetype k = 0; k < pending.size(); ++k) {
            if (pending.at(k).file == c.file && pending.at(k).method == c.method) {
                matched.insert(k);
                listed = true;
            }
        }
        if (!listed)
            out.append({c.file, c.line,
                        QStringLiteral("%1 changes something on the service and is not called through a "
                                       "change::Change (<change>.app().%1)")
                            .arg(c.method)});
    }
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
    return judgeChangeCalls(callsOutsideTheChange(srcRoot, changingEndpoints(srcRoot)), changeCallAllowList(),
                            notMovedYet());
}

QString describe(const QList<ChangeCallFault> &faults)
{
    QStringList lines;
    for (const ChangeCallFault &f : faults)
        lines << QStringLiteral("src/%1:%2: %3").arg(f.file).arg(f.line).arg(f.reason);
    return lines.join(QLatin1Char('\n'));
}

} // namespace hbtest
