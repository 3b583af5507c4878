#pragma once

#include <QString>
#include <stdexcept>

namespace zendrell {

// A text that had to be a number, date or time and is not. It ends the command
// that met it; the command's entry shows the message (with a full stop) in the
// box titled "Zendrell". Never let it cross the Qt event loop.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }
    // The text of the box: the message with a full stop appended.
    QString report() const { return message_ + QLatin1Char('.'); }

    static ConversionError invalidInteger(const QString& text)
    {
        return ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }

private:
    QString message_;
};

} // namespace zendrell
