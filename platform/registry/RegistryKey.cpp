// RegistryService keys in memory.
#include "platform/registry/RegistryKey.h"

namespace pomira {

// Keeps a tree of keys in which each key holds its values and subkeys in vectors, in the order
// they were added, with an index beside each vector from folded name to position. Lookups go
// through the index, while copying and comparing follow the vectors, so both must change together.
// Paths are split and checked as a whole before the tree is walked or extended.
bool RegistryKey::isStorableName(QStringView name)
{
    if (name.size() > MaxValueNameLength)
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

std::optional<QStringList> RegistryKey::splitPath(QStringView path)
{
    QStringList parts;
    // An empty path is valid and means the key itself, unlike an empty part: "a\\b" with two
    // backslashes, or one at either end, is refused.
    if (path.isEmpty())
        return parts;
    for (QStringView part : path.split(u'\\')) {
        if (part.isEmpty() || part.size() > MaxKeyNameLength || !isStorableName(part)
            || parts.size() == MaxDepth)
            return std::nullopt;
        parts.append(part.toString());
    }
    return parts;
}

RegistryKey* RegistryKey::subkey(QStringView name) const
{
    const auto it = subkeyIndex_.constFind(fold(name));
    return it == subkeyIndex_.constEnd() ? nullptr : subkeys_[*it].get();
}

RegistryKey& RegistryKey::createSubkey(const QString& name)
{
    if (RegistryKey* existing = subkey(name))
        return *existing;
    // The index entry goes in first, because the size before push_back is the new key's position.
    subkeyIndex_.insert(fold(name), subkeys_.size());
    subkeys_.push_back(std::make_unique<RegistryKey>(name));
    return *subkeys_.back();
}

const RegistryKey* RegistryKey::find(QStringView path) const
{
    const auto parts = splitPath(path);
    if (!parts)
        return nullptr;
    const RegistryKey* key = this;
    for (const QString& part : *parts) {
        key = key->subkey(part);
        if (key == nullptr)
            return nullptr;
    }
    return key;
}

RegistryKey* RegistryKey::find(QStringView path)
{
    return const_cast<RegistryKey*>(static_cast<const RegistryKey*>(this)->find(path));
}

// A bad path creates nothing, since it is checked before the first subkey is made. Parts that
// already exist are reused.
RegistryKey* RegistryKey::create(QStringView path)
{
    const auto parts = splitPath(path);
    if (!parts)
        return nullptr;
    RegistryKey* key = this;
    for (const QString& part : *parts)
        key = &key->createSubkey(part);
    return key;
}

const RegValue* RegistryKey::value(QStringView name) const
{
    const auto it = valueIndex_.constFind(fold(name));
    // Points into the vector, so it is good only until values are next added or removed.
    return it == valueIndex_.constEnd() ? nullptr : &values_[*it].second;
}

void RegistryKey::setValue(const QString& name, RegValue value)
{
    const QString key = fold(name);
    const auto it = valueIndex_.constFind(key);
    if (it != valueIndex_.constEnd()) {
        // Replacing keeps the value's place and the spelling of the name it was first stored
        // under.
        values_[*it].second = std::move(value);
        return;
    }
    valueIndex_.insert(key, values_.size());
    values_.emplace_back(name, std::move(value));
}

bool RegistryKey::removeValue(QStringView name)
{
    const auto it = valueIndex_.constFind(fold(name));
    if (it == valueIndex_.constEnd())
        return false;
    values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(*it));
    // Erasing moves later values down by one, so their stored positions are stale: with the first
    // of three removed, 1 and 2 become 0 and 1.
    valueIndex_.clear();
    for (size_t i = 0; i < values_.size(); ++i)
        valueIndex_.insert(fold(values_[i].first), i);
    return true;
}

std::unique_ptr<RegistryKey> RegistryKey::clone() const
{
    auto copy = std::make_unique<RegistryKey>(name_);
    copy->values_ = values_;
    copy->valueIndex_ = valueIndex_;
    // The indexes can be copied as they are because they hold positions, not pointers, and the
    // subkeys are cloned in the same order.
    copy->subkeyIndex_ = subkeyIndex_;
    for (const auto& sub : subkeys_)
        copy->subkeys_.push_back(sub->clone());
    return copy;
}

// Order counts, and so does the exact spelling of key names: the same subkeys added in another
// order compare as different.
bool RegistryKey::sameAs(const RegistryKey& other) const
{
    if (name_ != other.name_ || values_ != other.values_ || subkeys_.size() != other.subkeys_.size())
        return false;
    for (size_t i = 0; i < subkeys_.size(); ++i)
        if (!subkeys_[i]->sameAs(*other.subkeys_[i]))
            return false;
    return true;
}

} // namespace pomira
