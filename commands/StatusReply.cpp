/*
 * Reads the "status" and "mkey" texts of a reply, with a code derived from the status.
 */
#include "commands/StatusReply.h"

#include "net/ErrorTextToCode.h"

StatusReply StatusReply::Read(const Json::Value& reply) {
    StatusReply read;
    // Named lookups need an object; anything else gives the defaults.
    if (!reply.isObject()) {
        return read;
    }
    if (const Json::Value& status = reply["status"]; status.isString()) {
        read.hasStatus = true;
        read.status = status.asString();
        read.code = ErrorTextToCode(read.status);
    }
    if (const Json::Value& key = reply["mkey"]; key.isString()) {
        read.mediaKey = key.asString();
    }
    return read;
}
