#pragma once

#include "src/math/Matrix4T.h"
#include "src/math/Vector3T.h"

#include <QColor>

#include <map>
#include <string>

namespace quanvel {

// The persistent state of a scene node as text: key to value, walked in
// byte-wise key order. Files, the node clipboard and the node factory use it.
using PropertyMap = std::map<std::string, std::string>;

// Writers: store the value's text form under the key, replacing any entry.
// Numbers use '.' and six significant digits whatever the user's locale.
void setProperty(PropertyMap& map, const std::string& key, const std::string& value);
// Without it a string literal would pick the bool overload.
void setProperty(PropertyMap& map, const std::string& key, const char* value);
void setProperty(PropertyMap& map, const std::string& key, bool value);
void setProperty(PropertyMap& map, const std::string& key, double value);
void setProperty(PropertyMap& map, const std::string& key, int value);
void setProperty(PropertyMap& map, const std::string& key, const QColor& value);
void setProperty(PropertyMap& map, const std::string& key, const math::Vector3T<double>& value);
void setProperty(PropertyMap& map, const std::string& key, const math::Matrix4T& value);

// Readers: true when the key is present and its text was read into value.
// False for a missing key or a text that is not accepted; value is then left
// exactly as it was. A present bool key always reads: only "true" is true.
bool getProperty(const PropertyMap& map, const std::string& key, std::string& value);
bool getProperty(const PropertyMap& map, const std::string& key, bool& value);
bool getProperty(const PropertyMap& map, const std::string& key, double& value);
bool getProperty(const PropertyMap& map, const std::string& key, int& value);
bool getProperty(const PropertyMap& map, const std::string& key, QColor& value);
bool getProperty(const PropertyMap& map, const std::string& key, math::Vector3T<double>& value);
bool getProperty(const PropertyMap& map, const std::string& key, math::Matrix4T& value);

} // namespace quanvel
