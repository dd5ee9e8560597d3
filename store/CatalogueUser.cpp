/*
 * Provides the single definition of the user identifier declared in the header.
 */
#include "CatalogueUser.h"

std::string g_strUserId;
