// The configuration file of phddns, rewritten before each start; it holds the account password.
#ifndef VOZIRORUZ_SL_PHDDNS_CONF_H
#define VOZIRORUZ_SL_PHDDNS_CONF_H

// True when none of the values would break out of its line of the file (no CR or LF).
bool phddns_confValuesFit(const char *pcUserName, const char *pcPassword, const char *pcIfName);

// Removes the file and writes it anew, readable by its owner only: 0, or -1 after reporting why.
int phddns_writeConf(const char *pcUserName, const char *pcPassword, const char *pcIfName);

#endif
