#pragma once

#include <json/value.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/webview/PageProtocol.h"
#include "platform/webview/WebView.h"

namespace plat::webview {

// The methods a view offers its pages as window.external, each with the number of arguments it takes.
class ExternalMethods {
public:
    // False for a name that is no script identifier or is taken, or an empty method.
    bool Add(const std::string& name, std::size_t parameters, ExternalMethod method);
    std::vector<ExternalMethodShape> Shapes() const;
    // Runs the method `name` with `arguments` (a JSON array): false, running nothing, when there is no such method or
    // the arguments are not as many as it takes.
    bool Call(const std::string& name, const Json::Value& arguments) const;

private:
    struct Method {
        std::size_t parameters;
        ExternalMethod run;
    };
    std::map<std::string, Method> m_methods;
};

}  // namespace plat::webview
