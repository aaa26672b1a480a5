// The file cipher: CryptF and the texts of the stand-alone command.
#pragma once
#include <cstdint>

#include "platform/dos.h"
#include "records/cipher.h"

void CryptF(const ShortString& inName, const ShortString& outName, const ShortString& key);
int CryptCopy(DosFile& in, DosFile& out, const ShortString& key, int32_t remaining);
[[noreturn]] void CryptUsage();
