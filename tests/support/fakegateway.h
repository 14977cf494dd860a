#pragma once
// A fake SMS gateway for tests: an HTTP server on 127.0.0.1 (port chosen by
// the system) on its own thread, serving the service description and
// answering SOAP calls from a script. Every SOAP call is recorded.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QQueue>
#include <QSemaphore>
#include <QString>
#include <QStringList>
#include <QThread>

class FakeGateway : public QThread
{
    Q_OBJECT
public:
    enum class Kind {
        Out,        // 200 with the result element "out" holding text
        NoOut,      // 200 with a SOAP answer that has no element "out"
        Fault,      // 500 with a SOAP Fault whose faultstring is text
        Http500,    // 500 with an HTML page
        Malformed,  // 200 with broken XML
        Stall,      // never answers, keeps the connection open
        Close,      // closes the connection without an answer
        // Hostile answers that stream until the client lets go:
        HugeLength,     // "Content-Length: 99999999999", then endless bytes
        HugeChunk,      // chunked, a first chunk of 7fffffffffffffff bytes
        EndlessChunks,  // chunked, 1 KB chunks without end
        EndlessBody,    // neither length nor chunks: a body that never ends
        // A proper answer in one chunk whose size reads 2^64 plus its real
        // length: a size counted in 64 bits wraps to the real length.
        WrappingChunk,
        // Taken when a call's connection is accepted, before anything is
        // read (so the call is not recorded), once the service description
        // has been served: the gateway is not taking requests.
        CloseAtOnce,        // closes the connection
        UnavailableAtOnce,  // answers 503 and closes
    };
    struct Answer {
        Kind kind = Kind::Out;
        QString text;
        bool prefixed = true;  // Out: "ns1:out" rather than a plain "out"
        int status = 0;        // Out, NoOut: another HTTP status than 200
    };
    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case
        QByteArray body;
        QString operation;     // local name of the body's first element
        QString namespaceUri;  // its namespace
        QStringList names;     // parameter elements in order
        QStringList values;
        QByteArray header(const QByteArray &name) const;
    };

    static const QString Namespace;    // the interface's namespace URI
    static const QString ServicePath;  // the call address given by the description

    // tls: HTTPS with a self-signed certificate for 127.0.0.1.
    explicit FakeGateway(bool tls = false);
    ~FakeGateway() override;

    quint16 port() const { return m_port; }
    QString server() const;  // "http(s)://127.0.0.1:<port>"

    // Answers for the next calls, in order; when none is queued: Out "0".
    void queue(const Answer &a);
    QList<Request> calls() const;
    // How many numbers each call's recipient text (in2) held, in order.
    QList<int> batchSizes() const;
    // Counted when the request arrives, also when it is held.
    int descriptionFetches() const;
    // The service description's requests get no answer while held; the
    // connection stays open.
    void holdDescription(bool hold);
    // Calls are recorded as they arrive, but their answers wait while held:
    // those of the fromCall-th call (from 1) on.
    void holdAnswers(bool hold, int fromCall = 1);
    // Connections closed or answered at once (CloseAtOnce, UnavailableAtOnce).
    int unreadConnections() const;
    // The description names a call address whose connections are never
    // made (the server's queue is full): a connection that hangs.
    void hangCalls(bool hang);

    // Points the program's settings (myini.ini) at this gateway.
    void writeSettings(const QString &timeoutSeconds = QStringLiteral("5")) const;

protected:
    void run() override;

private:
    void handle(class QTcpSocket *socket, const Request &request);
    // number: the call's place among the calls, from 1.
    void answer(QTcpSocket *socket, const Request &r, const Answer &a, int number);
    // Takes a CloseAtOnce or UnavailableAtOnce answer for a new connection.
    bool actAtOnce(QTcpSocket *socket);

    mutable QMutex m_mutex;
    QQueue<Answer> m_answers;
    QList<Request> m_calls;
    int m_descriptionFetches = 0;
    bool m_holdDescription = false;
    bool m_hangCalls = false;
    bool m_holdAnswers = false;
    int m_holdFrom = 1;
    int m_unread = 0;
    // A listening socket that accepts nothing, its queue filled.
    int m_hangListener = -1, m_hangFiller = -1;
    quint16 m_hangPort = 0;
    quint16 m_port = 0;
    bool m_tls = false;
    QSemaphore m_ready;
};
