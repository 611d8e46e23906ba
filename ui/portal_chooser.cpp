/*
 * Asks the desktop's file chooser over the session bus and turns its answer into a path. `choose`
 * first finds out whether a capable portal is there, then subscribes to the Response signal, sends
 * OpenFile and waits in a nested event loop that `Answer` ends. The order matters: the
 * subscription must stand before the call goes out. The stream operators teach QtDBus the filter
 * type, which has to be registered before an options map holding it is sent.
 */
#include "ui/portal_chooser.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>

namespace tokiro::ui::Portal {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString chooser = QStringLiteral("org.freedesktop.portal.FileChooser");

// The portal's filters: a list of (name, list of (0 glob | 1 MIME type, pattern)).
struct Filter {
    QString name;
    QList<QPair<uint, QString>> patterns;
};
using Filters = QList<Filter>;

// Writes the D-Bus type (sa(us)). The order and kind of the values form the signature sent on the
// bus, so fields cannot be reordered freely.
QDBusArgument& operator<<(QDBusArgument& out, const Filter& filter) {
    out.beginStructure();
    out << filter.name;
    out.beginArray(qMetaTypeId<QPair<uint, QString>>());
    for (const auto& [kind, pattern] : filter.patterns) {
        out.beginStructure();
        out << kind << pattern;
        out.endStructure();
    }
    out.endArray();
    out.endStructure();
    return out;
}

// qDBusRegisterMetaType needs both directions, so this exists although filters are only sent here.
const QDBusArgument& operator>>(const QDBusArgument& in, Filter& filter) {
    in.beginStructure();
    in >> filter.name;
    in.beginArray();
    filter.patterns.clear();
    while (!in.atEnd()) {
        uint kind = 0;
        QString pattern;
        in.beginStructure();
        in >> kind >> pattern;
        in.endStructure();
        filter.patterns.append({kind, pattern});
    }
    in.endArray();
    in.endStructure();
    return in;
}

// The version of the portal's chooser, 0 when none answers.
uint chooserVersion(QDBusConnection& bus) {
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << chooser << QStringLiteral("version");
    // Blocks for at most two seconds; a timeout gives an error reply and so counts as version 0.
    const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return 0;
    return reply.arguments().first().value<QDBusVariant>().variant().toUInt();
}

// Receives the one answer of a request and ends the wait.
class Answer : public QObject {
    Q_OBJECT
public:
    explicit Answer(QEventLoop& loop)
        : loop_(loop) {}
    // The outer level says whether an answer has come, the inner one whether a path was chosen. A
    // cancelled dialog is therefore set but holds an empty optional, unlike a wait that has not
    // ended.
    std::optional<std::optional<std::string>> choice;

public slots:
    void response(uint code, const QVariantMap& results) {
        std::optional<std::string> picked;
        const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
        // 0 is a choice; 1 the user cancelled; 2 the portal ended it otherwise.
        if (code == 0 && !uris.isEmpty()) {
            // Only the first URI counts, as one file or folder is asked for. A URL that is not
            // local yields no path, the same result as cancelling.
            const QUrl url(uris.first());
            if (url.isLocalFile()) picked = QFile::encodeName(url.toLocalFile()).toStdString();
        }
        choice = picked;
        loop_.quit();
    }

private:
    QEventLoop& loop_;
};

} // namespace

} // namespace tokiro::ui::Portal

// The macro specialises a template outside this namespace, so the namespace is closed before it
// and opened again after it.
Q_DECLARE_METATYPE(tokiro::ui::Portal::Filter)

namespace tokiro::ui::Portal {

std::optional<std::optional<std::string>> choose(const Request& request) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    const uint version = chooserVersion(bus);
    // Folders can be chosen from version 3 on.
    if (version == 0 || (request.directory && version < 3)) return std::nullopt;
    // QtDBus can only marshal types it knows, from the pair up to the list of filters; registering
    // again on a later call does no harm.
    qDBusRegisterMetaType<QPair<uint, QString>>();
    qDBusRegisterMetaType<QList<QPair<uint, QString>>>();
    qDBusRegisterMetaType<Filter>();
    qDBusRegisterMetaType<Filters>();

    // The answer comes on a request object whose path follows from our name and a token:
    // listened to before asking, so an early answer is not missed.
    const QString token = QStringLiteral("tokiro%1").arg(QRandomGenerator::global()->generate());
    // The bus name :1.42 becomes 1_42, so with the token tokiro7 the path ends in
    // request/1_42/tokiro7.
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    QEventLoop loop;
    Answer answer(loop);
    if (!bus.connect(service, handle, QStringLiteral("org.freedesktop.portal.Request"),
                     QStringLiteral("Response"), &answer, SLOT(response(uint, QVariantMap))))
        return std::nullopt;

    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("modal"), true},
                        {QStringLiteral("accept_label"), request.acceptLabel},
                        {QStringLiteral("directory"), request.directory}};
    if (!request.folder.empty()) {
        // A NUL-terminated byte string, as the portal takes paths.
        QByteArray folder(request.folder.data(), static_cast<qsizetype>(request.folder.size()));
        // QByteArray's own hidden terminator is not part of its size and would not be sent.
        folder.append('\0');
        options.insert(QStringLiteral("current_folder"), folder);
    }
    if (!request.filters.isEmpty()) {
        Filters filters;
        for (const auto& [name, glob] : request.filters)
            filters.append({name, {{0u, glob}}});
        options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
    }
    QDBusMessage open = QDBusMessage::createMethodCall(service, path, chooser, QStringLiteral("OpenFile"));
    open << QString() << request.title << options;
    // This reply only confirms the request; the time limit of five seconds does not bound how long
    // the user takes to choose.
    const QDBusMessage reply = bus.call(open, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(service, handle, QStringLiteral("org.freedesktop.portal.Request"),
                       QStringLiteral("Response"), &answer, SLOT(response(uint, QVariantMap)));
        return std::nullopt;
    }
    // An answer already received has called `quit` on a loop that was not running, which has no
    // effect; entering the loop then would wait for a second answer that does not come.
    if (!answer.choice) loop.exec();
    bus.disconnect(service, handle, QStringLiteral("org.freedesktop.portal.Request"),
                   QStringLiteral("Response"), &answer, SLOT(response(uint, QVariantMap)));
    return answer.choice;
}

} // namespace tokiro::ui::Portal

#include "portal_chooser.moc"
