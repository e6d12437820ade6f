#pragma once

// The system clipboard, plain text only, behind a small interface so that
// tests never touch the real one.

#include <QString>

#include <memory>

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The clipboard's plain text; "" when it holds none.
    virtual QString text() = 0;
    // Replaces the clipboard's content with plain text.
    virtual void setText(const QString &text) = 0;

    // The clipboard of the run: the system one unless a test installed its own.
    static Clipboard &instance();
    // Installs a clipboard (tests); null puts the system one back.
    static void setInstance(std::unique_ptr<Clipboard> clipboard);
};

// The desktop's clipboard (QGuiApplication::clipboard()).
class SystemClipboard : public Clipboard {
public:
    QString text() override;
    void setText(const QString &text) override;
};

// A clipboard that lives in memory: the test implementation.
class MemoryClipboard : public Clipboard {
public:
    QString text() override { return value; }
    void setText(const QString &text) override
    {
        value = text;
        ++writes;
    }

    QString value;
    int writes = 0;
};
