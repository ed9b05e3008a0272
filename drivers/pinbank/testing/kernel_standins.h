/* User-space stand-ins for the kernel calls the driver's logic makes: a
 * bridge whose configuration dword 0x48 is scripted, 128 simulated I/O
 * ports from the base it gives, and a GPIO core that records the chip.
 * Every call except port access is logged, in order, to standin.log.
 */
#ifndef DRIVERS_PINBANK_TESTING_KERNEL_STANDINS_H_
#define DRIVERS_PINBANK_TESTING_KERNEL_STANDINS_H_

#include <errno.h>
#include <pthread.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;

#define THIS_MODULE NULL
#define GFP_KERNEL 0
#define container_of(ptr, type, member) \
	((type *)((char *)(ptr) - offsetof(type, member)))

struct device {
	const char *init_name;
	void *driver_data;
};

struct pci_bus {
	int number;
};

struct pci_dev {
	struct device dev;
	struct pci_bus *bus;
	unsigned int devfn;
};

struct module;

struct gpio_chip {
	const char *label;
	struct device *parent;
	struct module *owner;
	int (*direction_input)(struct gpio_chip *gc, unsigned int offset);
	int (*direction_output)(struct gpio_chip *gc, unsigned int offset,
				int value);
	int (*get)(struct gpio_chip *gc, unsigned int offset);
	void (*set)(struct gpio_chip *gc, unsigned int offset, int value);
	int base;
	u16 ngpio;
	bool can_sleep;
};

typedef struct {
	pthread_mutex_t mutex;
} raw_spinlock_t;

#define raw_spin_lock_init(lock) pthread_mutex_init(&(lock)->mutex, NULL)
#define raw_spin_lock_irqsave(lock, flags) \
	((flags) = 0, pthread_mutex_lock(&(lock)->mutex))
#define raw_spin_unlock_irqrestore(lock, flags) \
	((void)(flags), pthread_mutex_unlock(&(lock)->mutex))

#define PCIBIOS_SUCCESSFUL 0x00
#define PCIBIOS_FUNC_NOT_SUPPORTED 0x81
#define PCIBIOS_BAD_VENDOR_ID 0x83
#define PCIBIOS_DEVICE_NOT_FOUND 0x86
#define PCIBIOS_BAD_REGISTER_NUMBER 0x87
#define PCIBIOS_SET_FAILED 0x88
#define PCIBIOS_BUFFER_TOO_SMALL 0x89

int pcibios_err_to_errno(int err);
int pci_enable_device(struct pci_dev *dev);
void pci_disable_device(struct pci_dev *dev);
int pci_bus_read_config_dword(struct pci_bus *bus, unsigned int devfn,
			      int where, u32 *val);
void *request_region(unsigned long start, unsigned long n, const char *name);
void release_region(unsigned long start, unsigned long n);
void *kzalloc(size_t size, int flags);
void kfree(const void *p);
int gpiochip_add(struct gpio_chip *gc);
void gpiochip_remove(struct gpio_chip *gc);
u32 inl(unsigned long port);
void outl(u32 value, unsigned long port);
const char *dev_name(const struct device *dev);
void *dev_get_drvdata(const struct device *dev);
void dev_set_drvdata(struct device *dev, void *data);

void standin_printk(const char *level, const struct device *dev,
		    const char *format, ...)
	__attribute__((format(printf, 3, 4)));
#define pr_info(...) standin_printk("info", NULL, __VA_ARGS__)
#define pr_err(...) standin_printk("err", NULL, __VA_ARGS__)
#define dev_err(dev, ...) standin_printk("err", dev, __VA_ARGS__)

#define STANDIN_PORTS 128
#define STANDIN_GPIO_BASE 448

struct standin_state {
	/* Scripted by the test. */
	int enable_result;
	int config_status;
	u32 config_value;
	bool region_busy;
	bool alloc_fails;
	int chip_add_result;
	bool log_port_writes;	/* outl calls go to the log too */
	/* Kept by the stand-ins. */
	int enabled;
	int regions;
	int allocations;
	int chips;
	int port_writes;
	struct gpio_chip *chip;
	u32 ports[STANDIN_PORTS / 4];	/* from config_value & ~1 */
	char log[8192];
};

extern struct standin_state standin;

/* Restores the state: config value 0x501 (I/O base 0x500), no failures. */
void standin_reset(void);

/* The simulated register at `offset` from the I/O base. */
u32 standin_port(unsigned int offset);
void standin_set_port(unsigned int offset, u32 value);

#ifdef __cplusplus
}
#endif

#endif /* DRIVERS_PINBANK_TESTING_KERNEL_STANDINS_H_ */
