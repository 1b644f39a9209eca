/*
 * Turns the locale named in the environment into a Windows locale id. The name loses its codeset
 * and modifier and is looked up in a fixed table, first whole and then by its language alone, with
 * one default id when both fail. Nothing is kept between calls, so each reads the environment
 * anew.
 */
#include "platform/system/Locale.h"

#include <cstdlib>
#include <string_view>

namespace plat {

namespace {

constexpr LCID kEnglishUnitedStates = 0x0409;

// Names are matched exactly, case included, so a row holds only the language, or language and
// territory joined by an underscore.
struct LocaleId {
    std::string_view name;
    LCID lcid;
};

// A language alone stands for its main variant.
constexpr LocaleId kLocaleIds[] = {
    {"af", 0x0436},    {"ar", 0x0401},    {"ar_AE", 0x3801}, {"ar_BH", 0x3c01}, {"ar_DZ", 0x1401}, {"ar_EG", 0x0c01},
    {"ar_IQ", 0x0801}, {"ar_JO", 0x2c01}, {"ar_KW", 0x3401}, {"ar_LB", 0x3001}, {"ar_LY", 0x1001}, {"ar_MA", 0x1801},
    {"ar_OM", 0x2001}, {"ar_QA", 0x4001}, {"ar_SA", 0x0401}, {"ar_SY", 0x2801}, {"ar_TN", 0x1c01}, {"ar_YE", 0x2401},
    {"az", 0x042c},    {"be", 0x0423},    {"bg", 0x0402},    {"bn", 0x0445},    {"ca", 0x0403},    {"cs", 0x0405},
    {"da", 0x0406},    {"de", 0x0407},    {"de_AT", 0x0c07}, {"de_CH", 0x0807}, {"de_DE", 0x0407}, {"de_LI", 0x1407},
    {"de_LU", 0x1007}, {"el", 0x0408},    {"en", 0x0409},    {"en_AU", 0x0c09}, {"en_CA", 0x1009}, {"en_GB", 0x0809},
    {"en_IE", 0x1809}, {"en_IN", 0x4009}, {"en_NZ", 0x1409}, {"en_PH", 0x3409}, {"en_SG", 0x4809}, {"en_US", 0x0409},
    {"en_ZA", 0x1c09}, {"es", 0x0c0a},    {"es_AR", 0x2c0a}, {"es_CL", 0x340a}, {"es_CO", 0x240a}, {"es_ES", 0x0c0a},
    {"es_MX", 0x080a}, {"es_PE", 0x280a}, {"es_US", 0x540a}, {"es_VE", 0x200a}, {"et", 0x0425},    {"eu", 0x042d},
    {"fa", 0x0429},    {"fi", 0x040b},    {"fo", 0x0438},    {"fr", 0x040c},    {"fr_BE", 0x080c}, {"fr_CA", 0x0c0c},
    {"fr_CH", 0x100c}, {"fr_FR", 0x040c}, {"fr_LU", 0x140c}, {"gl", 0x0456},    {"he", 0x040d},    {"hi", 0x0439},
    {"hr", 0x041a},    {"hu", 0x040e},    {"hy", 0x042b},    {"id", 0x0421},    {"is", 0x040f},    {"it", 0x0410},
    {"it_CH", 0x0810}, {"it_IT", 0x0410}, {"ja", 0x0411},    {"ka", 0x0437},    {"kk", 0x043f},    {"ko", 0x0412},
    {"lt", 0x0427},    {"lv", 0x0426},    {"mk", 0x042f},    {"ms", 0x043e},    {"nb", 0x0414},    {"nl", 0x0413},
    {"nl_BE", 0x0813}, {"nl_NL", 0x0413}, {"nn", 0x0814},    {"no", 0x0414},    {"pl", 0x0415},    {"pt", 0x0416},
    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"ro", 0x0418},    {"ru", 0x0419},    {"sk", 0x041b},    {"sl", 0x0424},
    {"sq", 0x041c},    {"sv", 0x041d},    {"sv_FI", 0x081d}, {"sv_SE", 0x041d}, {"sw", 0x0441},    {"ta", 0x0449},
    {"th", 0x041e},    {"tr", 0x041f},    {"uk", 0x0422},    {"ur", 0x0420},    {"vi", 0x042a},    {"zh", 0x0804},
    {"zh_CN", 0x0804}, {"zh_HK", 0x0c04}, {"zh_MO", 0x1404}, {"zh_SG", 0x1004}, {"zh_TW", 0x0404},
};

// The result points into the environment itself and must not be kept across a change of it.
std::string_view UserLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to nothing counts as unset: an empty LC_ALL with LANG=fr_FR gives
        // "fr_FR".
        if (value && *value) {
            return value;
        }
    }
    return {};
}

const LocaleId* FindLocaleId(std::string_view name) {
    for (const LocaleId& entry : kLocaleIds) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

LCID GetUserDefaultLCID() {
    // "language[_TERRITORY][.codeset][@modifier]"
    std::string_view name = UserLocaleName();
    // "ca_ES.UTF-8@valencia" becomes "ca_ES"; a name with neither mark stays whole, as the search
    // then gives npos.
    name = name.substr(0, name.find_first_of(".@"));
    if (const LocaleId* entry = FindLocaleId(name)) {
        return entry->lcid;
    }
    // "ca_ES" has no row, so "ca" is tried and gives 0x0403. A name without an underscore is
    // searched for unchanged and fails again, which leads "C" or an empty name to the default.
    if (const LocaleId* entry = FindLocaleId(name.substr(0, name.find('_')))) {
        return entry->lcid;
    }
    return kEnglishUnitedStates;
}

}  // namespace plat
