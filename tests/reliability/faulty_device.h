#pragma once

#include <QIODevice>

#include <memory>

// Stands between Save and a file it writes (SaveOptions::wrapDevice): fails to open, as a
// folder that cannot be written does, or fails every write once the shared capacity is used up,
// as a full device does. What it lets through reaches the file.
class FaultyDevice : public QIODevice
{
public:
    FaultyDevice(QIODevice &file, std::shared_ptr<qint64> capacity, QString openError)
        : m_file(file)
        , m_capacity(std::move(capacity))
        , m_openError(std::move(openError))
    { }

    bool open(OpenMode mode) override
    {
        if (!m_openError.isEmpty()) {
            setErrorString(m_openError);
            return false;
        }
        if (!m_file.open(mode)) {
            setErrorString(m_file.errorString());
            return false;
        }
        return QIODevice::open(mode | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 room = qMin(size, *m_capacity);
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        const qint64 written = m_file.write(data, room);
        if (written > 0)
            *m_capacity -= written;
        return written;
    }

private:
    QIODevice &m_file;
    std::shared_ptr<qint64> m_capacity; // bytes left on the device, shared by every file
    QString m_openError;
};
