#pragma once

// The system clipboard (plain text, and image files by format) behind a
// small interface so that tests never touch the real one.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

// The image files a clipboard can hold whole, as the screenshot tools put
// them there: PNG (Windows format "PNG"), JPEG ("JFIF") and GIF ("GIF").
enum class ClipboardImageFormat { png, jpeg, gif };

class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The clipboard's plain text; "" when it holds none.
    virtual QString text() = 0;
    // Replaces the clipboard's content with plain text.
    virtual void setText(const QString &text) = 0;

    // Whether the clipboard offers an image file of that format.
    virtual bool hasImage(ClipboardImageFormat) { return false; }
    // The whole image file of that format; none when it is not offered.
    // Throws std::runtime_error when the clipboard cannot be read.
    virtual std::optional<QByteArray> image(ClipboardImageFormat) { return std::nullopt; }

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
    bool hasImage(ClipboardImageFormat format) override;
    std::optional<QByteArray> image(ClipboardImageFormat format) override;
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
    bool hasImage(ClipboardImageFormat format) override { return images.contains(int(format)); }
    std::optional<QByteArray> image(ClipboardImageFormat format) override
    {
        if (!readError.isEmpty())
            throw std::runtime_error(readError.toStdString());
        if (!images.contains(int(format)))
            return std::nullopt;
        return images.value(int(format));
    }

    QString value;
    int writes = 0;
    // Image files by format (int(ClipboardImageFormat)).
    QHash<int, QByteArray> images;
    // Not empty: reading an image fails with this text.
    QString readError;
};
