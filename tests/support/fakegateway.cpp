#include "tests/support/fakegateway.h"

#include "platform/inifile.h"

#include <QHash>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <functional>
#include <memory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

const QString FakeGateway::Namespace = QStringLiteral("http://gateway.test/sms/info");
const QString FakeGateway::ServicePath = QStringLiteral("/gateway/soap/infoService");

namespace {
const QString SoapNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

// Self-signed, for 127.0.0.1 only; trusted by nobody.
const char *const Certificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBkDCCATagAwIBAgIUBtpffudQ12cYcVeu+gEq0OCs3N4wCgYIKoZIzj0EAwIw\n"
    "FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMjEzMTUxOVoYDzIxMjYxMTE4\n"
    "MTMxNTE5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO\n"
    "PQMBBwNCAART/1No7L3p36BIeic33nU4QtcB7iBN2eIwQhstWGn+7T1ymjaNcQ1L\n"
    "8ydg5HbyEktJaefgQmb3aOHtlBhG5om4o2QwYjAdBgNVHQ4EFgQUPYdWvUTHDkDj\n"
    "eRy0tko0/tp0ReEwHwYDVR0jBBgwFoAUPYdWvUTHDkDjeRy0tko0/tp0ReEwDwYD\n"
    "VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0gAMEUC\n"
    "IBaFDMzv4li9C1KF8KUd2e19gGCAkbOiNxlQMvpaSZcIAiEAnf4PghEMDZyJN8zj\n"
    "ir1Uebk45NWxnhD71IbiFAVDR4A=\n"
    "-----END CERTIFICATE-----\n";
const char *const PrivateKey =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgTiSl9w5WIhcQlab9\n"
    "jomEZch06U5CJQcJ1I/P8MnN8AuhRANCAART/1No7L3p36BIeic33nU4QtcB7iBN\n"
    "2eIwQhstWGn+7T1ymjaNcQ1L8ydg5HbyEktJaefgQmb3aOHtlBhG5om4\n"
    "-----END PRIVATE KEY-----\n";

QByteArray httpResponse(int status, const QByteArray &contentType, const QByteArray &body)
{
    const QByteArray reason = status == 200   ? "OK"
                              : status == 300 ? "Multiple Choices"
                              : status == 404 ? "Not Found"
                              : status == 503 ? "Service Unavailable"
                                              : "Internal Server Error";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + contentType
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray describe(const QString &server, const QString &callServer)
{
    // A decoy service comes first: only service "info", port "infoHttpPort" counts.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<wsdl:definitions targetNamespace=\"%1\" xmlns:tns=\"%1\""
               " xmlns:wsdl=\"http://schemas.xmlsoap.org/wsdl/\""
               " xmlns:wsdlsoap=\"http://schemas.xmlsoap.org/wsdl/soap/\">\n"
               " <wsdl:service name=\"admin\"><wsdl:port name=\"adminHttpPort\" binding=\"tns:adminBinding\">"
               "<wsdlsoap:address location=\"%2/wrong/place\"/></wsdl:port></wsdl:service>\n"
               " <wsdl:service name=\"info\"><wsdl:port name=\"infoHttpPort\" binding=\"tns:infoHttpBinding\">"
               "<wsdlsoap:address location=\"%2%3\"/></wsdl:port></wsdl:service>\n"
               "</wsdl:definitions>\n")
        .arg(FakeGateway::Namespace, server, FakeGateway::ServicePath)
        .replace(server + FakeGateway::ServicePath, callServer + FakeGateway::ServicePath)
        .toUtf8();
}

QByteArray envelope(const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument();
    xml.writeNamespace(SoapNs, QStringLiteral("soap"));
    xml.writeStartElement(SoapNs, QStringLiteral("Envelope"));
    xml.writeStartElement(SoapNs, QStringLiteral("Body"));
    body(xml);
    xml.writeEndDocument();
    return bytes;
}

void readSoap(FakeGateway::Request &r)
{
    QXmlStreamReader xml(r.body);
    int depth = 0, bodyDepth = -1;
    while (!xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        if (xml.name() == QLatin1String("Body") && xml.namespaceUri() == SoapNs) {
            bodyDepth = depth;
        } else if (bodyDepth > 0 && depth == bodyDepth + 1) {
            r.operation = xml.name().toString();
            r.namespaceUri = xml.namespaceUri().toString();
        } else if (bodyDepth > 0 && depth == bodyDepth + 2) {
            r.names.append(xml.name().toString());
            r.values.append(xml.readElementText());
            --depth;
        }
    }
}
}  // namespace

QByteArray FakeGateway::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first == name.toLower())
            return h.second;
    return {};
}

FakeGateway::FakeGateway(bool tls) : m_tls(tls)
{
    start();
    m_ready.acquire();
}

FakeGateway::~FakeGateway()
{
    quit();
    wait();
    for (int fd : {m_hangFiller, m_hangListener})
        if (fd >= 0)
            ::close(fd);
}

void FakeGateway::holdDescription(bool hold)
{
    QMutexLocker lock(&m_mutex);
    m_holdDescription = hold;
}

void FakeGateway::holdAnswers(bool hold, int fromCall)
{
    QMutexLocker lock(&m_mutex);
    m_holdAnswers = hold;
    m_holdFrom = fromCall;
}

int FakeGateway::unreadConnections() const
{
    QMutexLocker lock(&m_mutex);
    return m_unread;
}

void FakeGateway::hangCalls(bool hang)
{
    QMutexLocker lock(&m_mutex);
    m_hangCalls = hang;
    if (!hang || m_hangListener >= 0)
        return;
    // A backlog of none, taken by one connection that is never accepted:
    // the system drops every further attempt to connect, so a client's
    // connection stays pending.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    m_hangListener = ::socket(AF_INET, SOCK_STREAM, 0);
    ::bind(m_hangListener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_hangListener, 0);
    ::getsockname(m_hangListener, reinterpret_cast<sockaddr *>(&address), &length);
    m_hangPort = ntohs(address.sin_port);
    m_hangFiller = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(m_hangFiller, reinterpret_cast<sockaddr *>(&address), sizeof address);
}

QString FakeGateway::server() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? "https" : "http").arg(m_port);
}

void FakeGateway::queue(const Answer &a)
{
    QMutexLocker lock(&m_mutex);
    m_answers.enqueue(a);
}

QList<FakeGateway::Request> FakeGateway::calls() const
{
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

QList<int> FakeGateway::batchSizes() const
{
    QList<int> out;
    for (const Request &c : calls())
        out << int(c.values.value(2).split(QLatin1Char(',')).size());
    return out;
}

int FakeGateway::descriptionFetches() const
{
    QMutexLocker lock(&m_mutex);
    return m_descriptionFetches;
}

void FakeGateway::writeSettings(const QString &timeoutSeconds) const
{
    Settings::write(QStringLiteral("短信服务器"), server());
    Settings::write(QStringLiteral("短信命名空间"), Namespace);
    Settings::write(QStringLiteral("短信超时"), timeoutSeconds);
}

void FakeGateway::run()
{
    std::unique_ptr<QTcpServer> owner;
    if (m_tls) {
        auto *tls = new QSslServer;
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setLocalCertificate(QSslCertificate(QByteArray(Certificate)));
        ssl.setPrivateKey(QSslKey(QByteArray(PrivateKey), QSsl::Ec));
        ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(ssl);
        owner.reset(tls);
    } else {
        owner = std::make_unique<QTcpServer>();
    }
    QTcpServer &server = *owner;
    server.listen(QHostAddress::LocalHost, 0);
    m_port = server.serverPort();
    QHash<QTcpSocket *, QByteArray> buffers;
    connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, [&buffers, socket] {
                buffers.remove(socket);
                socket->deleteLater();
            });
            if (actAtOnce(socket))
                continue;
            connect(socket, &QTcpSocket::readyRead, socket, [this, &buffers, socket] {
                QByteArray &buf = buffers[socket];
                buf += socket->readAll();
                const qsizetype end = buf.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                Request r;
                const QList<QByteArray> lines = buf.left(end).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                r.method = first.value(0);
                r.path = QString::fromUtf8(first.value(1));
                qsizetype length = 0;
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon < 0)
                        continue;
                    const QByteArray name = lines[i].left(colon).trimmed().toLower();
                    const QByteArray value = lines[i].mid(colon + 1).trimmed();
                    r.headers.append({name, value});
                    if (name == "content-length")
                        length = value.toLongLong();
                }
                if (buf.size() < end + 4 + length)
                    return;
                r.body = buf.mid(end + 4, length);
                buf.remove(0, end + 4 + length);
                handle(socket, r);
            });
        }
    });
    m_ready.release();
    exec();
    // Connections still open (a stalled answer) go before the buffers their
    // handlers use: a socket destroyed while connected still emits
    // disconnected, and that handler must not reach a destroyed hash.
    for (QTcpSocket *socket : server.findChildren<QTcpSocket *>()) {
        socket->disconnect();
        delete socket;
    }
    server.close();
}

bool FakeGateway::actAtOnce(QTcpSocket *socket)
{
    Kind kind;
    {
        QMutexLocker lock(&m_mutex);
        if (m_descriptionFetches == 0 || m_answers.isEmpty()
            || (m_answers.head().kind != Kind::CloseAtOnce && m_answers.head().kind != Kind::UnavailableAtOnce))
            return false;
        kind = m_answers.dequeue().kind;
        ++m_unread;
    }
    if (kind == Kind::UnavailableAtOnce)
        socket->write(httpResponse(503, "text/html", "<html><body><h1>Service Unavailable</h1></body></html>"));
    socket->disconnectFromHost();
    return true;
}

void FakeGateway::handle(QTcpSocket *socket, const Request &request)
{
    if (request.method == "GET" && request.path == QLatin1String("/mms/services/info?wsdl")) {
        QString callServer = server();
        {
            QMutexLocker lock(&m_mutex);
            ++m_descriptionFetches;
            if (m_holdDescription)
                return;
            if (m_hangCalls)
                callServer = QStringLiteral("http://127.0.0.1:%1").arg(m_hangPort);
        }
        socket->write(httpResponse(200, "text/xml; charset=utf-8", describe(server(), callServer)));
        socket->disconnectFromHost();
        return;
    }
    Request r = request;
    readSoap(r);
    Answer a;
    int number;
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(r);
        number = int(m_calls.size());
        if (!m_answers.isEmpty())
            a = m_answers.dequeue();
        else
            a.text = QStringLiteral("0");
    }
    answer(socket, r, a, number);
}

void FakeGateway::answer(QTcpSocket *socket, const Request &r, const Answer &a, int number)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_holdAnswers && number >= m_holdFrom) {
            // Looked at again a moment later, on this thread.
            QTimer::singleShot(5, socket, [this, socket, r, a, number] { answer(socket, r, a, number); });
            return;
        }
    }
    const Request &request = r;
    if (request.method != "POST" || request.path != ServicePath) {
        socket->write(httpResponse(404, "text/plain", "no such service"));
        socket->disconnectFromHost();
        return;
    }
    const QString op = r.operation + QStringLiteral("Response");
    switch (a.kind) {
    case Kind::Out:
        socket->write(httpResponse(a.status ? a.status : 200, "text/xml; charset=utf-8", envelope([&](QXmlStreamWriter &xml) {
            if (a.prefixed) {
                xml.writeNamespace(Namespace, QStringLiteral("ns1"));
            } else {
                xml.writeDefaultNamespace(Namespace);
            }
            xml.writeStartElement(Namespace, op);
            xml.writeTextElement(Namespace, QStringLiteral("out"), a.text);
            xml.writeEndElement();
        })));
        break;
    case Kind::NoOut:
        socket->write(httpResponse(a.status ? a.status : 200, "text/xml; charset=utf-8",
                                   envelope([&](QXmlStreamWriter &xml) {
                                       xml.writeNamespace(Namespace, QStringLiteral("ns1"));
                                       xml.writeEmptyElement(Namespace, op);
                                   })));
        break;
    case Kind::Fault:
        socket->write(httpResponse(500, "text/xml; charset=utf-8", envelope([&](QXmlStreamWriter &xml) {
            xml.writeStartElement(SoapNs, QStringLiteral("Fault"));
            xml.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soap:Server"));
            xml.writeTextElement(QStringLiteral("faultstring"), a.text);
            xml.writeEndElement();
        })));
        break;
    case Kind::Http500:
        socket->write(httpResponse(500, "text/html", "<html><body><h1>Internal Server Error</h1></body></html>"));
        break;
    case Kind::Malformed:
        socket->write(httpResponse(200, "text/xml; charset=utf-8",
                                   "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                   "<soap:Body><ns1:sendSMSResponse><ns1:out>1</ns1:sendSMSResponse>"
                                   "</soap:Envelope>"));
        break;
    case Kind::WrappingChunk: {
        const QByteArray body = envelope([&](QXmlStreamWriter &xml) {
            xml.writeNamespace(Namespace, QStringLiteral("ns1"));
            xml.writeStartElement(Namespace, op);
            xml.writeTextElement(Namespace, QStringLiteral("out"), QStringLiteral("0"));
            xml.writeEndElement();
        });
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nTransfer-Encoding: chunked\r\n"
                      "Connection: close\r\n\r\n1"
                      + QByteArray::number(body.size(), 16).rightJustified(16, '0') + "\r\n" + body
                      + "\r\n0\r\n\r\n");
        break;
    }
    case Kind::Stall:
        return;
    case Kind::HugeLength:
    case Kind::HugeChunk:
    case Kind::EndlessChunks:
    case Kind::EndlessBody: {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\n";
        QByteArray piece(64 * 1024, 'x');
        if (a.kind == Kind::HugeLength) {
            head += "Content-Length: 99999999999\r\n\r\n";
        } else if (a.kind == Kind::HugeChunk) {
            head += "Transfer-Encoding: chunked\r\n\r\n7fffffffffffffff\r\n";
        } else if (a.kind == Kind::EndlessBody) {
            head += "\r\n";
        } else {
            head += "Transfer-Encoding: chunked\r\n\r\n";
            const QByteArray chunk = "400\r\n" + QByteArray(1024, 'x') + "\r\n";
            piece = chunk.repeated(64);
        }
        socket->write(head);
        // Kept a little ahead of the client, for as long as it reads.
        const auto pump = [socket, piece] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * piece.size())
                socket->write(piece);
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, pump);
        pump();
        return;
    }
    case Kind::Close:
    case Kind::CloseAtOnce:  // taken at the connection's start, never here
    case Kind::UnavailableAtOnce:
        socket->abort();
        return;
    }
    socket->disconnectFromHost();
}
