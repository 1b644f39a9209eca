/*
 * Holds two public keys as constants; the literals of each join into one base64 string with no
 * line breaks or PEM lines.
 */
#include "net/ServerKeys.h"

namespace Crypt {

const char kServerKey1024[] =
    "MIGJAoGBAMWjSgPNW6W2z1OVqx6UapY9D7DHK51xXwMQqi/PPQLUzJMNNmomgixDOxlLh4M3OXNR6FjVaQUFRD7mKXCGUat0qiUh"
    "1oDT7qG6s7asK8oMUYkhg2udo5r4LJvN2Op6tHZ3JK24rx9QhGHtbNE9Dkfk97g//2DlrSd6U423MvGZAgMBAAE=";

const char kServerKey512[] =
    "MEgCQQDiCtY0IgnP8VHBl68PZXf+ZhFfIUo+7oRCdP5Qfh5D/B"
    "OpEm1WimhpQy7giMfIvRmHUEWjOkPS6/dB3UgAdVQTAgMBAAE=";

}  // namespace Crypt
