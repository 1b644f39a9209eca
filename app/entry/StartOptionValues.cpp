/*
 * Reads four start options from the command line and an ini file through one Boost.Program_options
 * table, then applies three of them to the process. Parsing only fills a StartOptionValues; the
 * instance name, temporary folder and portable mode stay unchanged until ApplyStartOptions is
 * called with it.
 */
#include "app/entry/StartOptionValues.h"

#include <boost/program_options.hpp>

#include "app/entry/StartOptionsFile.h"
#include "foundation/PortableMode.h"
#include "foundation/StartOptions.h"
#include "foundation/vocabulary/TextConvert.h"
#include "platform/system/InputFileStream.h"

namespace po = boost::program_options;

namespace {

po::options_description OptionTable() {
    po::options_description table("Allowed options", 80, 40);
    // The long names are also the keys in the file; a bare "--portable" means true through
    // implicit_value.
    table.add_options()("instance,I", po::value<std::string>(), "run named app instance")(
        "tempdir,D", po::value<std::string>(), "cache files will be saved to this directory")(
        "portable,P", po::value<bool>()->implicit_value(true), "run app in portable mode")("mixer,M", po::value<int>(),
                                                                                           "run app in mixer mode");
    return table;
}

// "/instance=work" reads as the long option "--instance=work"; short options and paths keep their slash.
std::string RewriteSlashOption(const std::string& argument) {
    if (argument.size() > 3 && argument[0] == '/' && argument[1] >= 'a' && argument[1] <= 'z') {
        std::string option = "--";
        // The 1 is a start position, not a count: it skips the slash and copies the rest.
        option.append(argument, 1);
        return option;
    }
    return argument;
}

po::variables_map ReadOptions(const std::vector<std::string>& arguments, const std::string& programFolder) {
    const po::options_description table = OptionTable();
    std::vector<std::string> rewritten;
    for (const std::string& argument : arguments) {
        rewritten.push_back(RewriteSlashOption(argument));
    }
    po::variables_map values;
    // store keeps a value already present, so the command line has to come before the file.
    // Unregistered options pass, as other switches share the command line.
    po::store(po::command_line_parser(rewritten).options(table).allow_unregistered().run(), values);
    plat::InputFileStream file(programFolder + kStartOptionsFileName);
    if (file.IsOpen()) {
        po::store(po::parse_config_file(file, table, true), values);
    }
    return values;
}

std::optional<std::wstring> NameOption(const po::variables_map& values, const char* name) {
    if (!values.count(name)) {
        return std::nullopt;
    }
    std::wstring value = Utf8ToWide(values[name].as<std::string>());
    // The length is counted in wide characters: 258 pass, 259 are dropped as if the option were
    // absent. An empty value is still a value.
    return value.size() < StartOptionValues::kNameLimit ? std::optional<std::wstring>(std::move(value)) : std::nullopt;
}

}  // namespace

StartOptionValues ParseStartOptions(const std::vector<std::string>& arguments, const std::string& programFolder,
                                    std::ostream& output) {
    EnsureStartOptionsFile(programFolder);
    StartOptionValues result;
    try {
        const po::variables_map values = ReadOptions(arguments, programFolder);
        result.instance = NameOption(values, "instance");
        result.tempFolder = NameOption(values, "tempdir");
        // count guards `as`, which on an absent option would throw an exception that is no
        // po::error and so escape the handler below.
        result.portable = values.count("portable") && values["portable"].as<bool>();
        if (values.count("mixer")) {
            result.mixer = values["mixer"].as<int>();
        }
    } catch (const po::error& error) {
        output << "Error: can't parse command line; info : " << error.what() << '\n';
        return StartOptionValues();
    }
    return result;
}

void ApplyStartOptions(const StartOptionValues& values) {
    // Portable mode is only ever switched on here; "portable=0" leaves the process as it was.
    if (values.portable) {
        SetPortableMode();
    }
    if (values.instance) {
        foundation::SetInstanceName(*values.instance);
    }
    if (values.tempFolder) {
        foundation::SetTempFolderOption(*values.tempFolder);
    }
}
