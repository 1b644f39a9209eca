#include "platform/webview/ExternalMethods.h"

#include <utility>

namespace plat::webview {

bool ExternalMethods::Add(const std::string& name, std::size_t parameters, ExternalMethod method) {
    return IsScriptIdentifier(name) && method && m_methods.emplace(name, Method{parameters, std::move(method)}).second;
}

std::vector<ExternalMethodShape> ExternalMethods::Shapes() const {
    std::vector<ExternalMethodShape> shapes;
    for (const auto& [name, method] : m_methods) {
        shapes.push_back({name, method.parameters});
    }
    return shapes;
}

// The page's script checks the count too; a message posted to the channel by other script is checked here.
bool ExternalMethods::Call(const std::string& name, const Json::Value& arguments) const {
    const auto method = m_methods.find(name);
    if (method == m_methods.end() || !arguments.isArray() || arguments.size() != method->second.parameters) {
        return false;
    }
    method->second.run(arguments);
    return true;
}

}  // namespace plat::webview
