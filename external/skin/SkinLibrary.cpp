/*
 * Reads sealed skin packages. A folder's index is checked against an HMAC-SHA256 seal keyed by the
 * password, and each listed PNG against its SHA-256 digest; the index's elements then become
 * SkinElements that share one image map. ReadAhead starts a single background read of a list of
 * packages. LoadPackage first takes a matching, untaken result from that read, otherwise reads the
 * folder itself, then merges the elements by name over those already loaded.
 */
#include "SkinLibrary.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <future>
#include <mutex>
#include <optional>

namespace skinformat {

// Hex text of the HMAC, compared against the seal file's trimmed contents.
QByteArray Seal(const QByteArray& index, const QByteArray& password) {
    return QMessageAuthenticationCode::hash(index, password, QCryptographicHash::Sha256).toHex();
}

QByteArray FileDigest(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

}  // namespace skinformat

namespace {

// nullopt separates a file that cannot be opened from an empty one.
std::optional<QByteArray> ReadAll(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QRect RectOf(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    // Any value that is not an array of exactly four gives a null QRect. Example: [10,20,30,40] is
    // x 10, y 20, width 30, height 40.
    return a.size() == 4 ? QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt()) : QRect();
}

std::vector<SkinPanelItem> PanelItems(const QJsonObject& props) {
    std::vector<SkinPanelItem> items;
    for (const QJsonValue& v : props.value("items").toArray()) {
        const QJsonObject o = v.toObject();
        SkinPanelItem item;
        // Missing keys give an empty name and group and clickable false, while visible defaults to
        // true.
        item.name = o.value("name").toString().toStdString();
        item.group = o.value("group").toString().toStdString();
        item.rect = RectOf(o.value("rect"));
        item.clickable = o.value("clickable").toBool();
        item.visible = o.value("visible").toBool(true);
        item.props = o;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

QImage SkinElement::Image(const QJsonObject& in, const QString& key) const {
    // A missing map, a missing key or an unknown file name all give a null image.
    if (!images)
        return {};
    auto it = images->find(in.value(key).toString());
    return it == images->end() ? QImage() : it->second;
}

QImage SkinElement::Image(const QString& key) const {
    return Image(props, key);
}

namespace {

// A package's elements, or nothing when the folder, the index, its seal or a
// file digest is wrong.
std::optional<SkinLibrary::Elements> ReadPackage(const std::filesystem::path& folder,
                                                 const std::string& password) {
    const auto index = ReadAll(folder / skinformat::kIndexFile);
    const auto seal = ReadAll(folder / skinformat::kSealFile);
    // Any failure rejects the whole package, so a package is never half loaded.
    if (!index || !seal ||
        seal->trimmed() != skinformat::Seal(*index, QByteArray::fromStdString(password)))
        return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(*index).object();
    // A missing "format" reads as 0.
    if (root.value("format").toInt() != skinformat::kVersion)
        return std::nullopt;

    auto images = std::make_shared<SkinImages>();
    const QJsonObject files = root.value("files").toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        // Index names are bare file names; anything else could leave the folder.
        const QString name = it.key();
        if (name.isEmpty() || name.contains('/') || name.contains('\\') || name.startsWith('.'))
            return std::nullopt;
        const auto bytes = ReadAll(folder / name.toStdString());
        // toHex gives lowercase, so the index digest must be lowercase hex to match.
        if (!bytes || skinformat::FileDigest(*bytes) != it.value().toString().toLatin1())
            return std::nullopt;
        QImage image;
        if (!image.loadFromData(*bytes, "PNG"))
            return std::nullopt;
        // Every image is stored in one premultiplied ARGB format.
        images->emplace(name, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    SkinLibrary::Elements elements;
    const QJsonObject described = root.value("elements").toObject();
    for (auto it = described.begin(); it != described.end(); ++it) {
        const QJsonObject props = it.value().toObject();
        // All elements of the package share the same image map through the shared pointer.
        elements[it.key().toStdString()] = SkinElement{props.value("kind").toString(), props,
                                                       PanelItems(props), images};
    }
    return elements;
}

// The packages read ahead, each taken once by the load that names it.
struct ReadAheadBatch {
    std::vector<SkinLibrary::Source> sources;
    std::vector<bool> taken;
    // A shared_future lets TakeReadAhead copy it under the lock and wait for it outside the lock.
    std::shared_future<std::vector<std::optional<SkinLibrary::Elements>>> read;
};

std::mutex& ReadAheadMutex() {
    static std::mutex mutex;
    return mutex;
}

ReadAheadBatch& ReadAheadPackages() {
    static ReadAheadBatch batch;
    return batch;
}

// What was read ahead for the package, if it was and nobody has taken it yet.
std::optional<std::optional<SkinLibrary::Elements>> TakeReadAhead(
    const std::filesystem::path& folder, const std::string& password) {
    std::shared_future<std::vector<std::optional<SkinLibrary::Elements>>> read;
    std::size_t at = 0;
    {
        const std::lock_guard lock(ReadAheadMutex());
        ReadAheadBatch& batch = ReadAheadPackages();
        for (; at < batch.sources.size(); ++at) {
            const SkinLibrary::Source& source = batch.sources[at];
            // Both folder and password must match. Paths compare as std::filesystem::path values,
            // so a differently spelled path misses and is read again from disk.
            if (!batch.taken[at] && source.folder == folder && source.password == password)
                break;
        }
        if (at == batch.sources.size())
            return std::nullopt;
        // Marked as taken so that a second load of the same package reads from disk.
        batch.taken[at] = true;
        read = batch.read;
    }
    // get() blocks until the whole batch is read; this happens after the lock is released, so
    // other loads are not held up. The chosen result is copied out.
    return read.get()[at];
}

}  // namespace

void SkinLibrary::ReadAhead(std::vector<Source> packages) {
    const std::lock_guard lock(ReadAheadMutex());
    ReadAheadBatch& batch = ReadAheadPackages();
    // Only the first call starts a batch; later calls are ignored, even after every package has
    // been taken.
    if (batch.read.valid())
        return;
    batch.taken.assign(packages.size(), false);
    batch.sources = packages;
    // The task owns its own copy of the list, while batch.sources keeps another copy for matching.
    batch.read = std::async(std::launch::async, [packages = std::move(packages)] {
                     std::vector<std::optional<Elements>> read;
                     for (const Source& source : packages)
                         read.push_back(ReadPackage(source.folder, source.password));
                     return read;
                 }).share();
}

bool SkinLibrary::LoadPackage(const std::filesystem::path& folder, const std::string& password) {
    std::optional<Elements> elements;
    // A read-ahead that failed yields an empty result and counts as a failed load, with no second
    // read; only when nothing was read ahead is the folder read now.
    if (auto ahead = TakeReadAhead(folder, password))
        elements = std::move(*ahead);
    else
        elements = ReadPackage(folder, password);
    if (!elements)
        return false;
    // Merges by name. Example: load A with "window" and "menu", then B with "menu": "window" stays
    // from A and "menu" comes from B.
    for (auto& [name, element] : *elements)
        m_elements[name] = std::move(element);
    return true;
}

const SkinElement* SkinLibrary::Find(const std::string& name) const {
    auto it = m_elements.find(name);
    return it == m_elements.end() ? nullptr : &it->second;
}
