/* pinbank: the GPIO lines of Intel NM10 and 6- and 7-series chipsets, as
 * one GPIO chip. The lines are 32-bit I/O-port registers in three banks of
 * 32 lines each, at a base the LPC bridge's configuration dword 0x48 gives.
 */
#ifndef DRIVERS_PINBANK_PINBANK_H_
#define DRIVERS_PINBANK_PINBANK_H_

#ifdef __KERNEL__
#include <linux/gpio/driver.h>
#include <linux/pci.h>
#include <linux/spinlock.h>
#include <linux/types.h>
#else
#include "testing/kernel_standins.h"
#endif

#define PINBANK_NAME "pinbank"
#define PINBANK_VERSION "0.04"
#define PINBANK_BANKS 3

/* The NM10 bridge has two banks (64 lines); the others three. */
#define PINBANK_NM10_DEVICE 0x27BC

struct pinbank {
	struct gpio_chip chip;
	u32 io_base;
	u32 io_size;		/* ports reserved from io_base */
	u32 use_select[PINBANK_BANKS];	/* as read at probe time */
	raw_spinlock_t lock;	/* serialises each register read-modify-write */
};

#ifdef __cplusplus
extern "C" {
#endif

/* Binds to the bridge `pdev` whose PCI device id is `device`: 0 or a
 * negative error, with everything undone on failure. */
int pinbank_probe(struct pci_dev *pdev, unsigned short device);

/* Unbinds a bridge bound by pinbank_probe. */
void pinbank_remove(struct pci_dev *pdev);

#ifdef __cplusplus
}
#endif

#endif /* DRIVERS_PINBANK_PINBANK_H_ */
