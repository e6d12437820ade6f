#pragma once

// Handing plain text to the system's share facility, behind a small
// interface so that tests see what was shared. Qt offers no share sheet on
// the desktop, so the system implementation puts the text on the clipboard,
// from where the member pastes it where it should go.

#include <QString>
#include <QStringList>

#include <memory>

class TextShare {
public:
    virtual ~TextShare() = default;
    // Shares `text`. True when it went to the clipboard (the caller then
    // tells the member so).
    virtual bool share(const QString &text) = 0;

    // The share facility of the run: the system one unless a test installed its own.
    static TextShare &instance();
    // Installs a share facility (tests); null puts the system one back.
    static void setInstance(std::unique_ptr<TextShare> share);
};

// The clipboard as the desktop's share target.
class ClipboardTextShare : public TextShare {
public:
    bool share(const QString &text) override;
};

// Keeps what was shared: the test implementation.
class MemoryTextShare : public TextShare {
public:
    bool share(const QString &text) override
    {
        shared.append(text);
        return false;
    }
    QStringList shared;
};
