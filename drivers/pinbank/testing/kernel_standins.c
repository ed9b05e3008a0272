/*
 * User-space replacements for the kernel calls a GPIO driver makes, all sharing the global
 * `standin`. Tests set its result fields, call the driver, then check its counters, its recorded
 * chip and the text appended to `standin.log`. Port reads and writes go to `standin.ports`, found
 * from the base in `config_value`. `standin_reset` must run before each test, since the counters
 * and the log only ever build up from it.
 */
#include "kernel_standins.h"

#include <sched.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct standin_state standin;

static pthread_mutex_t log_mutex = PTHREAD_MUTEX_INITIALIZER;

static void standin_log(const char *format, ...)
	__attribute__((format(printf, 1, 2)));

static void standin_log(const char *format, ...)
{
	va_list ap;
	size_t used;

	pthread_mutex_lock(&log_mutex);
	/* Appends at the log's current end; vsnprintf is bounded by the space left, so a full log cuts
	   later lines short but stays terminated. */
	used = strlen(standin.log);
	va_start(ap, format);
	vsnprintf(standin.log + used, sizeof(standin.log) - used, format, ap);
	va_end(ap);
	pthread_mutex_unlock(&log_mutex);
}

void standin_reset(void)
{
	/* Zeroing makes every scripted result a success and empties the log. */
	memset(&standin, 0, sizeof(standin));
	standin.config_value = 0x501;
}

static u32 *port_word(unsigned long port)
{
	/* The base is recomputed on each access, so a test that changes config_value moves the block. */
	unsigned long base = standin.config_value & ~1UL;

	/* With base 0x500 and 128 ports, 0x500 to 0x57c in steps of 4 pass; 0x580 or 0x502 aborts the
	   test at the first stray access. */
	if (port < base || port + 4 > base + STANDIN_PORTS || (port - base) % 4) {
		fprintf(stderr, "port 0x%lx outside the simulated block\n", port);
		abort();
	}
	return &standin.ports[(port - base) / 4];
}

u32 standin_port(unsigned int offset)
{
	/* Offset 8 reads ports[2], the word outl writes at base + 8; atomic so a test can read while
	   driver threads write. */
	return __atomic_load_n(&standin.ports[offset / 4], __ATOMIC_SEQ_CST);
}

void standin_set_port(unsigned int offset, u32 value)
{
	__atomic_store_n(&standin.ports[offset / 4], value, __ATOMIC_SEQ_CST);
}

u32 inl(unsigned long port)
{
	u32 value = __atomic_load_n(port_word(port), __ATOMIC_SEQ_CST);

	sched_yield();	/* widens the window of an unserialised update */
	return value;
}

void outl(u32 value, unsigned long port)
{
	__atomic_store_n(port_word(port), value, __ATOMIC_SEQ_CST);
	/* Counted on every write, logged only when the test asks for it. */
	__atomic_add_fetch(&standin.port_writes, 1, __ATOMIC_SEQ_CST);
	if (standin.log_port_writes)
		standin_log("outl 0x%lx 0x%x\n", port, value);
}

int pcibios_err_to_errno(int err)
{
	/* Zero and negative codes pass unchanged; 0x86 gives -ENODEV, and an unlisted positive code
	   such as 0x85 gives -ERANGE. */
	if (err <= PCIBIOS_SUCCESSFUL)
		return err;
	switch (err) {
	case PCIBIOS_FUNC_NOT_SUPPORTED:
		return -ENOENT;
	case PCIBIOS_BAD_VENDOR_ID:
		return -ENOTTY;
	case PCIBIOS_DEVICE_NOT_FOUND:
		return -ENODEV;
	case PCIBIOS_BAD_REGISTER_NUMBER:
		return -EFAULT;
	case PCIBIOS_SET_FAILED:
		return -EIO;
	case PCIBIOS_BUFFER_TOO_SMALL:
		return -ENOSPC;
	}
	return -ERANGE;
}

int pci_enable_device(struct pci_dev *dev)
{
	(void)dev;
	standin_log("enable\n");
	/* Only successful enables are counted, while each disable subtracts one, so a balanced driver
	   leaves zero. */
	if (standin.enable_result == 0)
		standin.enabled++;
	return standin.enable_result;
}

void pci_disable_device(struct pci_dev *dev)
{
	(void)dev;
	standin_log("disable\n");
	standin.enabled--;
}

int pci_bus_read_config_dword(struct pci_bus *bus, unsigned int devfn,
			      int where, u32 *val)
{
	(void)bus;
	(void)devfn;
	standin_log("read_config 0x%x\n", where);
	/* Only dword 0x48 gets a value, and only with status 0; other offsets leave *val untouched but
	   still return the status. */
	if (where == 0x48 && standin.config_status == 0)
		*val = standin.config_value;
	return standin.config_status;
}

void *request_region(unsigned long start, unsigned long n, const char *name)
{
	standin_log("request_region 0x%lx %lu %s\n", start, n, name);
	if (standin.region_busy)
		return NULL;
	standin.regions++;
	/* Any non-null pointer serves as success here. */
	return &standin;
}

void release_region(unsigned long start, unsigned long n)
{
	standin_log("release_region 0x%lx %lu\n", start, n);
	standin.regions--;
}

void *kzalloc(size_t size, int flags)
{
	(void)flags;
	standin_log("kzalloc\n");
	if (standin.alloc_fails)
		return NULL;
	standin.allocations++;
	return calloc(1, size);
}

void kfree(const void *p)
{
	standin_log("kfree\n");
	/* kfree(NULL) leaves the count alone, so zero means every counted block was freed. */
	if (p)
		standin.allocations--;
	free((void *)p);
}

int gpiochip_add(struct gpio_chip *gc)
{
	standin_log("gpiochip_add\n");
	if (standin.chip_add_result)
		return standin.chip_add_result;
	/* A negative base is replaced by 448; a chosen base is kept. */
	if (gc->base < 0)
		gc->base = STANDIN_GPIO_BASE;
	standin.chips++;
	standin.chip = gc;
	return 0;
}

void gpiochip_remove(struct gpio_chip *gc)
{
	standin_log("gpiochip_remove\n");
	/* Removing a chip other than the recorded one changes nothing. */
	if (gc == standin.chip) {
		standin.chips--;
		standin.chip = NULL;
	}
}

const char *dev_name(const struct device *dev)
{
	return dev->init_name;
}

void *dev_get_drvdata(const struct device *dev)
{
	return dev->driver_data;
}

void dev_set_drvdata(struct device *dev, void *data)
{
	dev->driver_data = data;
}

void standin_printk(const char *level, const struct device *dev,
		    const char *format, ...)
{
	char text[512];
	va_list ap;

	va_start(ap, format);
	/* The message is cut to 511 characters before the prefix; no newline is added, so the format
	   must end with one. */
	vsnprintf(text, sizeof(text), format, ap);
	va_end(ap);
	if (dev)
		standin_log("%s %s: %s", level, dev_name(dev), text);
	else
		standin_log("%s: %s", level, text);
}
