#pragma once
// The one exception type of the catalogue and the shared helpers. Its message is Russian and
// is shown to the user as it stands; loaders and savers catch it and return a result instead.

#include <QByteArray>
#include <QString>

#include <exception>

class EKXError : public std::exception
{
public:
    explicit EKXError(const QString& message)
        : FMessage(message), FUtf8(message.toUtf8())
    {
    }

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};
