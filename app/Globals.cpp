/*
 * Defines the user id, saved skin texture and support-library pointer.
 */
#include "Globals.h"

std::string g_strUserId;
std::string g_strSkinTexture;
CQoPfcSystem* g_pPfcSystem = nullptr;
